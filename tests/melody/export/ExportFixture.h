/*
 * Makes a fresh temporary folder before each test and removes it with all it holds afterwards, so
 * tests cannot meet each other's files. Tests name their files through path() and read them back
 * byte for byte with contents(). The score is filled anew each time too, so a test may change it
 * freely before writing it.
 */
#pragma once
// A folder of its own for each export test, and a melody that uses every note of the scale.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "melody/export/Score.h"

namespace testsupport {

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "/tavrel_export_XXXXXX";
    // mkdtemp replaces the X's in place, so it needs the string's own writable buffer.
    ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
    folder = pattern;
    score.notes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 4, 0};
    score.run.populationSize = 25;
    score.run.generations = 12;
    score.run.mutationProbability = 0.25;
    score.run.seed = 7;
    score.tempo = 90;
    score.instrument = 40;
  }
  void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }

  std::string path(const char* name) const { return folder + "/" + name; }
  static std::string contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string folder;
  tavrel::Score score;
};

}  // namespace testsupport
