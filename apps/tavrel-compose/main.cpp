// tavrel-compose: composes one melody without the window and prints the run's trace and result.
#include <CLI/CLI.hpp>
#include <iostream>

#include "programs/ComposerCommand.h"
#include "programs/MelodyMedia.h"
#include "programs/ProgramExit.h"
#include "programs/StandardOutput.h"

namespace {

int composer(int argc, char** argv) {
  tavrel::ComposeOptions options;
  CLI::App app{"Composes a 16-note melody by evolution and prints the best one's fitness.", "tavrel-compose"};
  app.set_version_flag("--version", "tavrel-compose " TAVREL_VERSION);
  // Values are taken as text and checked by the library, which names the option in its message.
  app.add_option("--population", options.population, "Population size")
      ->type_name("N")
      ->capture_default_str();
  app.add_option("--generations", options.generations, "Number of generations")
      ->type_name("N")
      ->capture_default_str();
  app.add_option("--mutation", options.mutation, "Mutation probability, 0 to 1")
      ->type_name("P")
      ->capture_default_str();
  app.add_option("--seed", options.seed, "Random seed; 0 draws a fresh one and shows it")
      ->type_name("S")
      ->capture_default_str();
  app.add_flag("--quiet", options.quiet, "Print only the best melody and its fitness");
  app.add_option("--midi", options.files.midi, "Write the melody as a MIDI file")->type_name("FILE");
  app.add_option("--musicxml", options.files.musicXml, "Write the melody as a MusicXML score")
      ->type_name("FILE");
  app.add_option("--wav", options.files.wav, "Write the melody as WAV audio")->type_name("FILE");
  app.add_option("--png", options.files.png, "Write the staff as a PNG picture")->type_name("FILE");
  app.add_option("--svg", options.files.svg, "Write the staff as an SVG picture")->type_name("FILE");
  app.add_flag("--play", options.files.play, "Play the melody on the sound device");
  app.add_option("--tempo", options.tempo, "Quarter notes per minute, 20 to 300")
      ->type_name("BPM")
      ->capture_default_str();
  app.add_option("--instrument", options.instrument, "General MIDI instrument, 0 to 127")
      ->type_name("N")
      ->capture_default_str();
  app.add_option("--generator", options.generator,
                 "Random generator: simple (15-bit draws, up to 32768 members) or mt64 (64-bit)")
      ->type_name("KIND")
      ->capture_default_str();
  app.add_option("--style", options.style, "How melodies are scored: intervals or melodic")
      ->type_name("NAME")
      ->capture_default_str();
  app.add_option("--key", options.key, "Tonic: c, c#, d, d#, e, f, f#, g, g#, a, a#, h")
      ->type_name("NOTE")
      ->capture_default_str();
  app.add_option("--mode", options.mode, "Mode: minor, harmonic, major, dorian, phrygian, lydian, mixolydian")
      ->type_name("NAME")
      ->capture_default_str();
  app.add_flag("--rhythm", options.rhythm,
               "Give the notes lengths (eighth to half) that fill four bars of 4/4, evolved with the pitches");
  auto* score = app.add_option("--score", options.scoreNotes,
                               "Print the score of the melody given as note names, e.g. \"e1:8 c1:8 a2 e1:2\"")
                    ->type_name("NOTES");
  app.add_flag("--explain", options.explain, "With --score, print each feature's part first");
  try {
    app.parse(argc, argv);
    options.scoring = score->count() > 0;
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
      return app.exit(error);
    }
    std::cerr << "tavrel-compose: " << error.what() << std::endl;
    return tavrel::exitBadUsage;
  }
  tavrel::MediaPlugin media(tavrel::MediaPlugin::besideProgram(TAVREL_MEDIA_FROM_PROGRAM));
  options.files.media = &media;
  return tavrel::composeCommand(options, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  vendil::bufferStandardOutput();
  return vendil::runProgram("tavrel-compose", [argc, argv] { return composer(argc, argv); });
}
