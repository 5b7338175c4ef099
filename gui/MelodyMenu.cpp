/*
 * Builds the menu, keeps one optional score for it and matches the enabled items to what the
 * player does. The handlers run on the event thread; only the player's start runs on another, and
 * its outcome returns through the future "starting" and a queued call. A valid future counts as
 * playing, so the stop item works while the start is still under way. Playing, stopping and each
 * timer tick end in showPlaying, which turns that state into an enabled item and a running timer.
 */
#include "gui/MelodyMenu.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "gui/StaffPicture.h"
#include "gui/StatusMessage.h"
#include "melody/NoteLength.h"
#include "melody/NoteVector.h"
#include "melody/export/MidiFile.h"
#include "melody/export/MusicXmlFile.h"
#include "melody/export/WavFile.h"

namespace tavrel {
namespace {

struct SaveItem {
  int id;
  const char* text;
  const char* title;
  const char* extension;
  const char* wildcard;
};

// Both the menu and the save handler read this table. A new row needs an identifier from
// saveMidiId to savePictureId, the range bound to onSave, and a case in save.
const SaveItem saveItems[] = {
    {saveMidiId, "Spremi &MIDI...", "Spremi MIDI", ".mid", "MIDI (*.mid)|*.mid"},
    {saveMusicXmlId, "Spremi Music&XML...", "Spremi MusicXML", ".musicxml",
     "MusicXML (*.musicxml)|*.musicxml"},
    {saveWavId, "Spremi &WAV...", "Spremi WAV", ".wav", "WAV (*.wav)|*.wav"},
    {savePictureId, "Spremi &sliku...", "Spremi sliku", ".png", "PNG (*.png)|*.png|SVG (*.svg)|*.svg"},
};

// An unknown identifier gets the first row, so the reference is valid for any argument.
const SaveItem& saveItem(int id) {
  for (const SaveItem& item : saveItems) {
    if (item.id == id) return item;
  }
  return saveItems[0];
}

std::string askWithDialog(wxWindow* parent, const wxString& title, const wxString& defaultName,
                          const wxString& wildcard) {
  wxFileDialog dialog(parent, title, "", defaultName, wildcard, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  // A name is taken as typed: one with an extension added would replace a file without asking.
  return dialog.ShowModal() == wxID_OK ? dialog.GetPath().utf8_string() : std::string();
}

}  // namespace

MelodyMenu::MelodyMenu(wxFrame& window, wxMenuBar& menuBar) : frame(window), items(new wxMenu) {
  items->Append(playId, "S&viraj");
  items->Append(stopPlayingId, "&Zaustavi sviranje");
  items->AppendCheckItem(loopPlayingId, "&Ponavljaj sviranje");
  items->AppendSeparator();
  for (const SaveItem& item : saveItems) {
    items->Append(item.id, item.text);
  }
  items->AppendSeparator();
  items->Append(copyNotesId, "&Kopiraj note");
  // The menu bar owns the menu from here on; items is only a borrowed pointer.
  menuBar.Append(items, "&Melodija");
  // Looping can be chosen before there is a melody, so its item alone stays enabled.
  for (const wxMenuItem* item : items->GetMenuItems()) {
    if (!item->IsSeparator() && item->GetId() != loopPlayingId) items->Enable(item->GetId(), false);
  }
  frame.Bind(wxEVT_MENU, &MelodyMenu::onPlay, this, playId);
  playingTimer.Bind(wxEVT_TIMER, &MelodyMenu::onPlayingTimer, this);
  frame.Bind(wxEVT_MENU, &MelodyMenu::onStopPlaying, this, stopPlayingId);
  // Binds the whole range of identifiers, 22 to 25, so these four must stay consecutive.
  frame.Bind(wxEVT_MENU, &MelodyMenu::onSave, this, saveMidiId, savePictureId);
  frame.Bind(wxEVT_MENU, &MelodyMenu::onCopyNotes, this, copyNotesId);
  chooseFile = [this](const wxString& title, const wxString& defaultName, const wxString& wildcard) {
    return askWithDialog(&this->frame, title, defaultName, wildcard);
  };
}

void MelodyMenu::setMelody(Score newScore) {
  score = std::move(newScore);
  // Overwrites the tempo and instrument the new score came with by the ones last chosen.
  setSound(tempo, instrument);
  for (const wxMenuItem* item : items->GetMenuItems()) {
    if (!item->IsSeparator()) items->Enable(item->GetId(), true);
  }
  // The loop above enabled the stop item too; this disables it again unless something plays.
  showPlaying();
}

void MelodyMenu::setSound(int newTempo, int newInstrument) {
  tempo = newTempo;
  instrument = newInstrument;
  if (score) {
    score->tempo = tempo;
    score->instrument = instrument;
  }
}

void MelodyMenu::togglePlaying() {
  if (playing()) {
    stopPlaying();
  } else {
    play();
  }
}

bool MelodyMenu::playing() const { return starting.valid() || player.playing(); }

void MelodyMenu::onPlay(wxCommandEvent&) { play(); }

// The player sounds on the audio driver's own thread; the window goes on at once.
void MelodyMenu::play() {
  if (!score || starting.valid()) return;
  // The thread gets its own copy of the score, so setMelody and setSound can change the member
  // meanwhile.
  starting = std::async(std::launch::async, [this, played = *score] {
    std::string reason;
    if (player.start(played, &reason)) reason.clear();
    // Player state and menu items are updated on the event thread, hence the queued call. It may
    // run just before the reason is returned; get() then waits for it.
    frame.CallAfter([this] { playerStarted(); });
    return reason;
  });
  showPlaying();
}

void MelodyMenu::playerStarted() {
  // get() also empties the future, which lets play() start again and leaves playing() to the
  // player alone.
  const std::string reason = starting.get();
  if (!reason.empty()) fail(wxString::FromUTF8("Sviranje nije moguce: " + reason));
  showPlaying();
}

void MelodyMenu::onStopPlaying(wxCommandEvent&) { stopPlaying(); }

void MelodyMenu::stopPlaying() {
  // Waits without taking the result: the queued playerStarted still has to call get() on a valid
  // future. Until it does, playing() stays true.
  if (starting.valid()) starting.wait();
  player.stop();
  showPlaying();
}

void MelodyMenu::onPlayingTimer(wxTimerEvent&) {
  // The next round is queued a second before this one ends, so that the loop has no gap.
  constexpr double queueAhead = 1.0;
  // With a check every 200 ms, about five fall within the last second, so one late tick does not
  // break the loop. The round queued is the current score, including a tempo changed since the
  // start.
  if (score && items->IsChecked(loopPlayingId) && player.playing() && player.queuedSeconds() < queueAhead) {
    player.repeat(*score);
  }
  showPlaying();
}

void MelodyMenu::showPlaying() {
  constexpr int playingCheckMilliseconds = 200;
  const bool sounding = playing();
  items->Enable(stopPlayingId, sounding);
  // Starting a running timer would begin its interval anew, so it is started only once.
  if (sounding && !playingTimer.IsRunning()) {
    playingTimer.Start(playingCheckMilliseconds);
  } else if (!sounding) {
    playingTimer.Stop();
  }
}

void MelodyMenu::onSave(wxCommandEvent& event) {
  if (!score) return;
  const SaveItem& item = saveItem(event.GetId());
  // A seed of 42 suggests "melodija-42.mid" for the MIDI item.
  const std::string path =
      chooseFile(item.title, "melodija-" + std::to_string(score->run.seed) + item.extension, item.wildcard);
  if (path.empty()) return;
  const wxBusyCursor busy;  // sound is rendered with a sound font that takes a second to load
  std::string reason;
  if (save(item.id, path, &reason)) {
    showMessage(frame, wxString::FromUTF8("Spremljeno: " + path));
  } else {
    fail(wxString::FromUTF8("Nije spremljeno: " + path + ": " + reason));
  }
}

// Needs a score, which onSave checks first; reason must not be null.
bool MelodyMenu::save(int itemId, const std::string& path, std::string* reason) const {
  switch (itemId) {
    case saveMidiId: return writeMidiFile(path, *score, reason);
    case saveMusicXmlId: return writeMusicXmlFile(path, *score, reason);
    case saveWavId: return writeWavFile(path, *score, reason);
    default: break;
  }
  // Pictures come here through the default case. The typed name decides between PNG and SVG, not
  // the filter picked in the dialog.
  const std::optional<PictureFormat> format = pictureFormatOf(path);
  if (!format) {
    *reason = "ime slike mora zavrsavati s .png ili .svg";
    return false;
  }
  return writeStaffPicture(path, *format, score->notes, reason, score->run.key, score->lengths);
}

void MelodyMenu::onCopyNotes(wxCommandEvent&) {
  if (!score) return;
  if (!wxTheClipboard->Open()) {
    fail("Note nisu kopirane: meduspremnik nije dostupan.");
    return;
  }
  // The clipboard takes ownership of the data object, so it is not deleted here.
  wxTheClipboard->SetData(new wxTextDataObject(melodyText(score->notes, score->lengths, score->run.key)));
  wxTheClipboard->Close();
  showMessage(frame, "Note su kopirane.");
}

// A failure shows in the status bar and in a message box, so that it cannot go unseen.
void MelodyMenu::fail(const wxString& message) {
  showMessage(frame, message);
  wxMessageBox(message, "Tavrel", wxOK | wxICON_ERROR, &frame);
}

}  // namespace tavrel
