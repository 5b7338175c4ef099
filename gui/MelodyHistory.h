#pragma once
// The melodies composed in the window, each with what composes it again: the run's seed and
// settings, the melody it started from, and the hand edits made to it. Saved and opened as XML.
#include <cstddef>
#include <string>
#include <vector>

#include "melody/export/Score.h"

namespace tavrel {

struct HistoryEntry {
  Score score;  // the notes as shown, the run's settings (start melody included), the sound
  double fitness = 0.0;
  std::string edits;  // the hand edits after the run, "position:from>to" separated by spaces
};

class MelodyHistory {
 public:
  // Appends the entry and makes it the current one.
  void add(HistoryEntry entry);
  // Replaces the current entry (an edit of the melody shown); add when there is none.
  void replaceCurrent(HistoryEntry entry);
  bool empty() const { return entries.empty(); }
  std::size_t size() const { return entries.size(); }
  const HistoryEntry& at(std::size_t index) const { return entries.at(index); }
  // The entry shown; only when not empty.
  const HistoryEntry& current() const { return entries.at(position); }
  std::size_t currentIndex() const { return position; }
  // Makes the entry the current one; false, with nothing changed, beyond the end.
  bool select(std::size_t index);
  // One entry back or forward; false, with nothing changed, at the first or last.
  bool back();
  bool forward();

  // Writes the list as XML, whole or not at all; false with the reason.
  bool save(const std::string& path, std::string* reason) const;
  // Replaces the list with the one in the file, the last entry current; false with the reason, and
  // the list as it was, for a file that is not such a list.
  bool open(const std::string& path, std::string* reason);

 private:
  std::vector<HistoryEntry> entries;
  std::size_t position = 0;
};

// One line for the list: "7 · 30 × 30 · 0.3 · fitness 412", with "· uredena" after an edit.
std::string describeEntry(const HistoryEntry& entry);

}  // namespace tavrel
