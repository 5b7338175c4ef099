#pragma once
// The main window's status bar: the fitness of the melody shown, its seed, and the last message.
#include <wx/frame.h>
#include <wx/string.h>

namespace tavrel {

// The fields of the status bar, left to right.
constexpr int fitnessStatusField = 0;
constexpr int seedStatusField = 1;
constexpr int messageStatusField = 2;
constexpr int statusFieldCount = 3;

// Gives the frame's status bar its three fields.
void createStatusFields(wxFrame& frame);

// Shows the message in the message field: whole when it fits, else cut after the last word that
// fits and ended with an ellipsis; the whole message is the field's tooltip either way.
void showMessage(wxFrame& frame, const wxString& message);

}  // namespace tavrel
