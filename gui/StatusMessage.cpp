#include "gui/StatusMessage.h"

#include <wx/statusbr.h>

namespace tavrel {
namespace {

// Room for the fitness ("Najbolji fitness: -2147483648") and for the seed; the message takes the rest.
constexpr int statusWidths[statusFieldCount] = {190, 140, -1};
// The field's own margins, which its text may not use.
constexpr int fieldMargin = 12;
const wxString ellipsis = wxString::FromUTF8("\u2026");

// The words of the message that fit the width, followed by an ellipsis; the message when it fits.
wxString fitWords(const wxWindow& field, const wxString& message, int width) {
  if (field.GetTextExtent(message).GetWidth() <= width) {
    return message;
  }
  wxString shown = message;
  while (!shown.empty()) {
    const size_t space = shown.find_last_of(' ');
    shown = space == wxString::npos ? wxString() : shown.substr(0, space);
    if (field.GetTextExtent(shown + ellipsis).GetWidth() <= width) {
      break;
    }
  }
  return shown + ellipsis;
}

}  // namespace

void createStatusFields(wxFrame& frame) {
  // Without the toolkit's own ellipsis and tips: the message field cuts between words and carries
  // the whole message as its tip.
  wxStatusBar* bar = frame.CreateStatusBar(statusFieldCount, wxSTB_SIZEGRIP | wxFULL_REPAINT_ON_RESIZE);
  bar->SetStatusWidths(statusFieldCount, statusWidths);
}

void showMessage(wxFrame& frame, const wxString& message) {
  wxStatusBar* bar = frame.GetStatusBar();
  wxRect rect;
  bar->GetFieldRect(messageStatusField, rect);
  bar->SetStatusText(fitWords(*bar, message, rect.GetWidth() - fieldMargin), messageStatusField);
  bar->SetToolTip(message);
}

}  // namespace tavrel
