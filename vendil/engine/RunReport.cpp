/*
 * Merges what the islands found and writes the end of the report. Individuals travel between
 * islands as exact XML and fitness values as hexadecimal text, and whatever arrives is read into
 * the receiver's own kind of individual before its hall of fame considers it. The gathers need
 * every island to take part, and the best of run covers all islands only if it is reported after
 * they are gathered.
 */
#include <vendil/engine/RunReport.h>

#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <vendil/framework/State.h>
#include <vendil/population/Deme.h>
#include <vendil/population/HallOfFame.h>
#include <vendil/population/Individual.h>
#include <vendil/population/Population.h>
#include <vendil/population/StatCalc.h>
#include <vendil/xml/xmlparser.h>

namespace vendil {

namespace {

// Fitness values as text that reads back to the last bit.
std::string valuesText(const std::vector<double>& values) {
  std::ostringstream text;
  text << std::hexfloat;
  for (const double value : values) {
    text << value << ' ';
  }
  return text.str();
}

void readValues(const std::string& text, std::vector<double>& values) {
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    // strtod reads the hexadecimal form (0.5 is written as 0x1p-1), which stream extraction into a
    // double does not do dependably.
    values.push_back(std::strtod(word.c_str(), nullptr));
  }
}

// A front is gathered whole: each island's members read into copies of island 0's own individuals.
void gatherFrontsOfIslands(State& state) {
  const HallOfFameP& hallOfFame = state.hallOfFame();
  XmlElement own;
  hallOfFame->writeExact(own);
  const std::vector<std::string> texts = state.islands()->gather(own.toText(false, singleByteXmlOptions));
  std::vector<IndividualP> others;
  for (std::size_t rank = 1; rank < texts.size(); ++rank) {
    HallOfFame front;
    // The first individual of the first deme serves as the pattern for reading, so the population
    // must already hold one. A front that does not read is left out.
    if (front.read(parseText(texts[rank].c_str(), singleByteXmlOptions, "HallOfFame", nullptr),
                   *state.population()->front()->front())) {
      others.insert(others.end(), front.members().begin(), front.members().end());
    }
  }
  hallOfFame->consider(others);
}

}  // namespace

// The link may be null in a single run; the gathering functions use it unchecked, so they need
// this to hold first.
bool joinedToIslands(const State& state) { return state.islands() && state.islands()->count() > 1; }

void gatherBestOfIslands(State& state) {
  const HallOfFameP& hallOfFame = state.hallOfFame();
  if (hallOfFame->holdsFront()) {
    gatherFrontsOfIslands(state);
    return;
  }
  // The pointer can be null when the island has no best yet; it then still joins the gather, with
  // an empty text.
  const IndividualP own = hallOfFame->members().front();
  XmlElement best;
  if (own) {
    own->writeExact(best);
  }
  const std::vector<std::string> texts =
      state.islands()->gather(own ? best.toText(false, singleByteXmlOptions) : "");
  std::vector<IndividualP> others;
  for (std::size_t rank = 1; own && rank < texts.size(); ++rank) {
    IndividualP other = own->clone();
    if (other->read(parseText(texts[rank].c_str(), singleByteXmlOptions, "Individual", nullptr))) {
      others.push_back(std::move(other));
    }
  }
  hallOfFame->consider(others);
}

// Scores of several objectives are described by each island for its own population; island 0's
// front, gathered from every island, gives the hypervolume.
void reportStatistics(const StateP& state) {
  if (!joinedToIslands(*state) || StatCalc::holdsObjectives(*state->population())) {
    state->statistics()->operate(state);
    return;
  }
  std::vector<double> values = StatCalc::valuesOf(*state->population());
  const std::vector<std::string> texts = state->islands()->gather(valuesText(values));
  if (state->islands()->rank() == 0) {
    // The gathered texts include island 0's own values, which would otherwise count twice. If
    // island 0 holds 3 and 5 and island 1 holds 4, island 0 describes 3, 5 and 4, and island 1
    // only its 4.
    values.clear();
    for (const std::string& text : texts) {
      readValues(text, values);
    }
  }
  state->statistics()->describeValues(state, std::move(values));
}

void reportBestOfRun(const State& state) {
  std::ostream* report = state.report();
  if (report == nullptr) {
    return;
  }
  XmlElement best;
  state.hallOfFame()->write(best);
  *report << std::endl
          << "Best of run: " << std::endl
          << best.toText(true, singleByteXmlOptions) << std::endl;
}

}  // namespace vendil
