#pragma once
// The window's "Melodija" menu: plays, saves and copies the melody last shown. Its items are
// disabled until there is a melody.
#include <functional>
#include <future>
#include <optional>
#include <string>

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/timer.h>

#include "melody/export/Player.h"
#include "melody/export/Score.h"

namespace tavrel {

// The menu's item identifiers, in the order the items are shown.
constexpr int playId = 20;
constexpr int stopPlayingId = 21;
constexpr int saveMidiId = 22;
constexpr int saveMusicXmlId = 23;
constexpr int saveWavId = 24;
constexpr int savePictureId = 25;
constexpr int copyNotesId = 26;
constexpr int loopPlayingId = 27;

class MelodyMenu {
 public:
  // Asks where to save: given the dialog's title, the default file name and the wildcard; empty
  // when the user cancels.
  using FileChooser = std::function<std::string(const wxString& title, const wxString& defaultName,
                                                const wxString& wildcard)>;

  // Appends the menu to the frame's menu bar and routes its items to this object.
  MelodyMenu(wxFrame& window, wxMenuBar& menuBar);

  // The melody the items act on from now on, played and saved at the tempo and on the instrument
  // last chosen with setSound.
  void setMelody(Score score);
  // The tempo and the instrument of the melody, now and of every later one.
  void setSound(int tempo, int instrument);
  // Plays the melody, or stops it while it plays (the Space key).
  void togglePlaying();
  // Stops the playing (the Escape key); nothing when nothing plays.
  void stopPlaying();
  // Whether the melody is playing, or about to.
  bool playing() const;
  // The dialog the "Spremi" items ask with: a save dialog that asks before overwriting, unless a
  // test puts another in its place.
  void useFileChooser(FileChooser chooser) { chooseFile = std::move(chooser); }
  wxMenu& menu() { return *items; }

 private:
  void onPlay(wxCommandEvent& event);
  void play();
  void playerStarted();
  void onStopPlaying(wxCommandEvent& event);
  // While the melody plays: queues the next round when looping, and disables "Zaustavi sviranje"
  // once it has sounded.
  void onPlayingTimer(wxTimerEvent& event);
  void showPlaying();
  void onSave(wxCommandEvent& event);
  void onCopyNotes(wxCommandEvent& event);
  bool save(int itemId, const std::string& path, std::string* reason) const;
  void fail(const wxString& message);

  wxFrame& frame;
  wxMenu* items;
  std::optional<Score> score;
  int tempo = 120;
  int instrument = 0;
  wxTimer playingTimer;
  FileChooser chooseFile;
  Player player;
  // The player's start on a thread of its own, since loading the sound font takes about a second:
  // empty reason when it plays. The window waits for it before it touches the player again.
  std::future<std::string> starting;
};

}  // namespace tavrel
