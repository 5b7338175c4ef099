/*
 * Carries out one request from the command line: it either scores the notes given or composes a
 * melody, prints the result and returns an exit code. The options arrive as text, and the read
 * functions turn them into settings or print one line of refusal and return false. They are
 * chained so that the first refusal ends the command with exitBadUsage. Style and key come first
 * because both paths need them; scoring then returns without looking at the composing options.
 * Results go to out, while refusals and the drawn seed go to errors.
 */
#include "programs/ComposerCommand.h"

#include <cstdint>
#include <limits>
#include <ostream>
#include <sstream>
#include <vector>

#include <vendil/framework/NumberConversion.h>
#include "melody/Composer.h"
#include "melody/NoteLength.h"
#include "melody/NoteVector.h"
#include "melody/Pitch.h"
#include "melody/SettingsCheck.h"

namespace tavrel {
namespace {

// Returns false in every case, so that a reader can print and fail in one return statement. A bad
// tempo reads: --tempo "abc": not a whole number.
bool refuse(std::ostream& errors, const char* option, const std::string& value, const char* reason) {
  errors << option << " \"" << value << "\": " << reason << std::endl;
  return false;
}

// The refusal in the terminal's words, naming the option and its value.
bool refuse(std::ostream& errors, const ComposeOptions& options, SettingsRefusal refusal) {
  // Without a default case a compiler can warn about a refusal that has no words here; such a
  // value would fail with nothing printed.
  switch (refusal) {
    case SettingsRefusal::populationNotWhole:
      return refuse(errors, "--population", options.population, "not a whole number");
    case SettingsRefusal::populationBelowOne:
      return refuse(errors, "--population", options.population, "must be at least 1");
    case SettingsRefusal::populationBeyondMemory:
      return refuse(errors, "--population", options.population,
                    "too large for the memory this process may use");
    case SettingsRefusal::generationsNotWhole:
      return refuse(errors, "--generations", options.generations, "not a whole number");
    case SettingsRefusal::generationsNegative:
      return refuse(errors, "--generations", options.generations, "must not be negative");
    case SettingsRefusal::generationsBeyondRange:
      return refuse(errors, "--generations", options.generations, "must be at most 4294967295");
    case SettingsRefusal::mutationNotReal:
      return refuse(errors, "--mutation", options.mutation, "not a real number");
    case SettingsRefusal::mutationOutsideUnit:
      return refuse(errors, "--mutation", options.mutation, "must lie between 0 and 1");
  }
  return false;
}

bool readOptions(const ComposeOptions& options, ComposeSettings& settings, std::ostream& errors) {
  // readSettings gives an empty result when it accepts all three texts; otherwise the result says
  // which rule was broken.
  const auto refusal = readSettings({options.population, options.generations, options.mutation}, settings);
  return !refusal || refuse(errors, options, *refusal);
}

bool readWholeInRange(const char* option, const std::string& text, int low, int high, int& value,
                      std::ostream& errors) {
  const auto number = vendil::toWholeNumber(text.c_str());
  if (!number) {
    return refuse(errors, option, text, "not a whole number");
  }
  // Both bounds are allowed values. They are ints and are compared before the cast, so the cast
  // cannot change the number, and value keeps its old content on a refusal.
  if (*number < low || *number > high) {
    return refuse(errors, option, text,
                  ("must lie between " + std::to_string(low) + " and " + std::to_string(high)).c_str());
  }
  value = static_cast<int>(*number);
  return true;
}

bool readSeed(const std::string& text, ComposeSettings& settings, std::ostream& errors) {
  const auto value = vendil::toWholeNumber(text.c_str());
  if (!value) {
    return refuse(errors, "--seed", text, "not a whole number");
  }
  // Compared before narrowing: 2147483647 is accepted and 2147483648 refused. A 0 passes too, and
  // composeCommand takes it as a request for a fresh seed.
  if (*value < std::numeric_limits<std::int32_t>::min() ||
      *value > std::numeric_limits<std::int32_t>::max()) {
    return refuse(errors, "--seed", text, "must fit a signed 32-bit integer");
  }
  settings.seed = static_cast<std::int32_t>(*value);
  return true;
}

bool readGenerator(const std::string& text, ComposeSettings& settings, std::ostream& errors) {
  // The match is exact, so "MT64" is refused and the generator stays as it was.
  if (text == "simple" || text == "mt64") {
    settings.generator = text == "mt64" ? Generator::wide : Generator::simple;
    return true;
  }
  return refuse(errors, "--generator", text, "must be simple or mt64");
}

bool readStyle(const std::string& text, MelodyStyle& style, std::ostream& errors) {
  const auto named = styleNamed(text);
  if (!named) {
    return refuse(errors, "--style", text, "must be intervals or melodic");
  }
  style = *named;
  return true;
}

// The choices listed one after the other, for a refusal.
template <typename Choice, std::size_t Count, typename Namer>
std::string choiceList(const Choice (&choices)[Count], Namer name) {
  // The space goes before each name but the first, so names a, b and c give "a b c". The array
  // comes by reference, which lets its length be deduced.
  std::string list;
  for (const Choice& choice : choices) {
    list += list.empty() ? "" : " ";
    list += name(choice);
  }
  return list;
}

bool readKey(const ComposeOptions& options, Key& key, std::ostream& errors) {
  // Used just to list the tonics' names in the refusal.
  constexpr int tonics[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  const auto tonic = tonicNamed(options.key);
  if (!tonic) {
    return refuse(errors, "--key", options.key, ("must be one of " + choiceList(tonics, tonicName)).c_str());
  }
  const auto mode = modeNamed(options.mode);
  if (!mode) {
    return refuse(errors, "--mode", options.mode, ("must be one of " + choiceList(modes, modeName)).c_str());
  }
  // Written once both parts are known, so a bad mode does not leave a key with only its tonic
  // changed.
  key = {*tonic, *mode};
  return true;
}

// The notes and, when any is written with one or rhythm is asked for, their lengths.
bool readNotes(const std::string& text, const Key& key, bool rhythm, std::vector<std::int8_t>& notes,
               std::vector<std::int8_t>& lengths, std::ostream& errors) {
  std::istringstream words(text);
  std::string word;
  // Starts true when rhythm is asked for, which keeps the lengths even if no word is written with
  // one.
  bool lengthGiven = rhythm;
  while (words >> word) {
    const auto written = writtenNote(word, key);
    const std::size_t colon = word.find(':');
    // A word that fails as a whole but names a note before its colon has a bad length, and gets
    // the message about lengths. With a known note followed by ":9", the part from the colon on is
    // what the message quotes.
    if (!written && noteIndexNamed(word.substr(0, colon), key)) {
      return refuse(errors, "--score", text,
                    ("unknown length \"" + word.substr(colon) + "\"; the lengths are :8 :4 :4. :2").c_str());
    }
    if (!written) {
      constexpr std::int8_t indices[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
      const std::string names = choiceList(indices, [&key](std::int8_t note) { return noteName(key, note); });
      return refuse(errors, "--score", text, ("unknown note \"" + word + "\"; the notes are " + names).c_str());
    }
    // Notes and lengths grow together, so equal indices belong to the same note.
    notes.push_back(written->note);
    lengths.push_back(written->length);
    lengthGiven = lengthGiven || written->lengthGiven;
  }
  // A single written length keeps the lengths of all notes; with none, the list is emptied so that
  // the melody is scored without lengths.
  if (!lengthGiven) {
    lengths.clear();
  }
  constexpr std::size_t fewestNotes = 2;
  // Checked after the loop, so an unknown word is reported before a shortage of notes. Empty text
  // ends up here with no notes.
  return notes.size() >= fewestNotes || refuse(errors, "--score", text, "needs at least 2 notes");
}

int scoreCommand(const ComposeOptions& options, const ComposeSettings& settings, std::ostream& out,
                 std::ostream& errors) {
  std::vector<std::int8_t> notes;
  std::vector<std::int8_t> lengths;
  // Rhythm is taken from the options because settings.rhythm is filled only on the composing path.
  if (!readNotes(options.scoreNotes, settings.key, options.rhythm, notes, lengths, errors)) {
    return exitBadUsage;
  }
  const StyleScore scored = scoreMelody(notes, settings.style, settings.key, lengths);
  if (options.explain) {
    for (const ScoreLine& line : scored.breakdown) {
      out << line.feature << ": " << line.value << " * " << line.weight << " = " << line.contribution << '\n';
    }
  }
  out << "Ocjena: " << scored.score << std::endl;
  return exitSuccess;
}

}  // namespace

int composeCommand(const ComposeOptions& options, std::ostream& out, std::ostream& errors) {
  Score score;
  // A reference into score, so what is read or drawn here, the seed included, also reaches
  // writeMelodyFiles.
  ComposeSettings& settings = score.run;
  if (!readStyle(options.style, settings.style, errors) || !readKey(options, settings.key, errors)) {
    return exitBadUsage;
  }
  if (options.scoring) {
    return scoreCommand(options, settings, out, errors);
  }
  settings.rhythm = options.rhythm;
  // Checked in order; the first refusal is the only message.
  if (!readOptions(options, settings, errors) || !readSeed(options.seed, settings, errors) ||
      !readWholeInRange("--tempo", options.tempo, lowestTempo, highestTempo, score.tempo, errors) ||
      !readWholeInRange("--instrument", options.instrument, 0, highestInstrument, score.instrument, errors) ||
      !readGenerator(options.generator, settings, errors)) {
    return exitBadUsage;
  }
  // The drawn seed replaces the 0, so the run and the files get the number shown.
  if (settings.seed == 0) {
    // Shown before the run, so that even a run cut short can be repeated.
    settings.seed = freshSeed();
    errors << "Sjeme: " << settings.seed << std::endl;
  }
  // A null trace keeps the run silent; the finished melody is then printed further down instead.
  settings.trace = options.quiet ? nullptr : &out;
  const auto melody = compose(settings);
  if (!melody) {
    errors << "tavrel-compose: the run ended without a melody" << std::endl;
    return exitRunFailed;
  }
  if (options.quiet) {
    out << melodyText(melody->notes, melody->lengths, settings.key) << std::endl;
  }
  // The truncated whole number the window's status bar shows.
  out << "Najbolji fitness: " << static_cast<int>(melody->fitness) << std::endl;
  // Until now score held the settings, tempo and instrument; the melody must be added before the
  // files are written.
  score.notes = melody->notes;
  score.lengths = melody->lengths;
  // By now the result has been printed, so a failure here changes the exit code but does not take
  // the melody's fitness from the user.
  return writeMelodyFiles(options.files, score, errors) ? exitSuccess : exitFileFailed;
}

}  // namespace tavrel
