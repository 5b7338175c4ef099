#include <vendil/engine/RunReport.h>

#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <vendil/framework/State.h>
#include <vendil/population/HallOfFame.h>
#include <vendil/population/Individual.h>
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
    values.push_back(std::strtod(word.c_str(), nullptr));
  }
}

}  // namespace

bool joinedToIslands(const State& state) { return state.islands() && state.islands()->count() > 1; }

void gatherBestOfIslands(State& state) {
  const HallOfFameP& hallOfFame = state.hallOfFame();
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

void reportStatistics(const StateP& state) {
  if (!joinedToIslands(*state)) {
    state->statistics()->operate(state);
    return;
  }
  std::vector<double> values = StatCalc::valuesOf(*state->population());
  const std::vector<std::string> texts = state->islands()->gather(valuesText(values));
  if (state->islands()->rank() == 0) {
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
