// Runs the vendil program as islands under mpirun (loopback only) and with evaluation threads:
// what a run writes must not depend on how it is spread.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/ProgramRun.h"
#include "support/TraceSplit.h"

extern char** environ;

namespace {

using testsupport::runProgram;

std::string islandsExample() {
  return std::string(std::getenv("VENDIL_SOURCE_DIR")) + "/examples/islands.xml";
}

std::string freshDirectory() {
  std::string pattern = testing::TempDir() + "vendil-islands-XXXXXX";
  return std::string(mkdtemp(pattern.data())) + "/";
}

#ifdef VENDIL_MPIEXEC
// mpirun on this machine alone, over loopback and shared memory; as root when the tests run as root.
// Open MPI keeps some memory to the end, which the leak checker of a sanitised build would report.
class Islands : public testing::Test {
 protected:
  void SetUp() override {
    setenv("OMPI_MCA_btl", "self,vader", 1);
    setenv("OMPI_MCA_btl_tcp_if_include", "lo", 1);
    setenv("OMPI_MCA_oob_tcp_if_include", "lo", 1);
    setenv("OMPI_ALLOW_RUN_AS_ROOT", "1", 1);
    setenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1", 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  }

  static std::vector<std::string> underMpirun(int processes, const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {"--oversubscribe", "-n", std::to_string(processes), VENDIL_RUNNER};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return all;
  }

  // Runs the job on two islands whole, then again saving a checkpoint every few generations, and resumes
  // it from the last one: the saving job prints what the whole one printed, and the resumed one what the
  // whole one printed after the checkpoint's generation (demes of the size on island 0). Gives the whole
  // job's output.
  static std::string expectResumedAsTheWholeJob(const std::vector<std::string>& arguments,
                                                const std::string& checkpoint, const std::string& every,
                                                std::uint32_t savedAfter, std::size_t demes,
                                                std::size_t demeSize) {
    const auto whole = runProgram(VENDIL_MPIEXEC, underMpirun(2, arguments));
    EXPECT_EQ(whole.code, 0) << whole.errors;
    std::vector<std::string> saving = arguments;
    saving.insert(saving.end(), {"--checkpoint", checkpoint, "--checkpoint-every", every});
    const auto saved = runProgram(VENDIL_MPIEXEC, underMpirun(2, saving));
    EXPECT_EQ(saved.code, 0) << saved.errors;
    EXPECT_EQ(saved.out, whole.out);
    const auto resumed = runProgram(VENDIL_MPIEXEC, underMpirun(2, {"--resume", checkpoint}));
    EXPECT_EQ(resumed.code, 0) << resumed.errors;
    const std::string expected = testsupport::traceAfter(whole.out, savedAfter, demes, demeSize);
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(resumed.out, expected);
    return whole.out;
  }
};

TEST_F(Islands, TheSameSeedGivesTheSameRunAndIslandZeroReportsForAll) {
  const std::vector<std::string> arguments = {islandsExample(), "--set", "term.maxgen=12"};
  const auto first = runProgram(VENDIL_MPIEXEC, underMpirun(3, arguments));
  const auto second = runProgram(VENDIL_MPIEXEC, underMpirun(3, arguments));
  ASSERT_EQ(first.code, 0) << first.errors;
  EXPECT_EQ(second.code, 0) << second.errors;
  EXPECT_EQ(first.out, second.out);
  // One report only, by island 0, over the 3 x 2 x 100 individuals of every island.
  EXPECT_EQ(first.out.find("Best of run: "), first.out.rfind("Best of run: "));
  EXPECT_NE(first.out.find("Iznos standardne devijacije: "), std::string::npos);
  // Islands with seeds of their own evolve otherwise than a single run does.
  const auto alone = runProgram(VENDIL_RUNNER, arguments);
  EXPECT_NE(first.out.substr(first.out.find("Best of run: ")),
            alone.out.substr(alone.out.find("Best of run: ")));
}

TEST_F(Islands, OneProcessIsThePlainProgram) {
  const std::vector<std::string> arguments = {islandsExample(), "--set", "term.maxgen=6"};
  const auto underMpi = runProgram(VENDIL_MPIEXEC, underMpirun(1, arguments));
  const auto alone = runProgram(VENDIL_RUNNER, arguments);
  EXPECT_EQ(underMpi.code, 0) << underMpi.errors;
  EXPECT_EQ(underMpi.out, alone.out);
  EXPECT_EQ(underMpi.errors, alone.errors);
}

TEST_F(Islands, TheOtherIslandsTraceOnlyIntoTheTraceFolder) {
  const std::string directory = freshDirectory();
  const auto outcome = runProgram(
      VENDIL_MPIEXEC, underMpirun(3, {islandsExample(), "--set", "term.maxgen=3", "--trace-dir", directory}));
  EXPECT_EQ(outcome.code, 0) << outcome.errors;
  EXPECT_FALSE(std::filesystem::exists(directory + "trace-0.txt"));
  for (const char* name : {"trace-1.txt", "trace-2.txt"}) {
    const std::string trace = testsupport::fileContents(directory + name);
    EXPECT_NE(trace.find("Selected:"), std::string::npos) << name;
    EXPECT_EQ(trace.find("Best of run"), std::string::npos) << name;
  }
  std::filesystem::remove_all(directory);
}

// How often a text occurs in another.
std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// Every island writes its own checkpoint at the same generation, and the islands resumed together go
// on exactly as the job that never stopped; resuming with another number of islands, or without one
// island's file, is refused in one line.
TEST_F(Islands, CheckpointsPerIslandResumeAsTheJobThatNeverStopped) {
  const std::string directory = freshDirectory();
  const std::string checkpoint = directory + "run.xml";
  const std::vector<std::string> arguments = {islandsExample(), "--set", "term.maxgen=12"};
  const auto whole = runProgram(VENDIL_MPIEXEC, underMpirun(2, arguments));
  ASSERT_EQ(whole.code, 0) << whole.errors;
  std::vector<std::string> saving = arguments;
  saving.insert(saving.end(),
                {"--checkpoint", checkpoint, "--checkpoint-every", "5", "--stats", directory + "stats.csv"});
  const auto saved = runProgram(VENDIL_MPIEXEC, underMpirun(2, saving));
  ASSERT_EQ(saved.code, 0) << saved.errors;
  EXPECT_EQ(saved.out, whole.out);
  ASSERT_TRUE(std::filesystem::exists(checkpoint + ".1"));
  EXPECT_FALSE(std::filesystem::exists(checkpoint + ".2"));
  // Each island's statistics go to a file of its own: a heading and 13 generations of 2 demes.
  for (const char* name : {"stats.csv", "stats.csv.1"}) {
    const std::string records = testsupport::fileContents(directory + name);
    EXPECT_EQ(occurrences(records, "\n"), 1u + 13 * 2) << name;
    EXPECT_EQ(occurrences(records, ","), (1u + 13 * 2) * 7) << name;
  }

  const auto resumed = runProgram(VENDIL_MPIEXEC, underMpirun(2, {"--resume", checkpoint}));
  EXPECT_EQ(resumed.code, 0) << resumed.errors;
  // The last checkpoint is the one after generation 10 (two demes of 100 on island 0).
  const std::string expected = testsupport::traceAfter(whole.out, 10, 2, 100);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(resumed.out, expected);

  const std::string wrongCount =
      "vendil: cannot resume from \"" + checkpoint +
      "\": it was saved by island 0 of 2, not by island 0 of 3; resume with mpirun -n 2\n";
  const auto three = runProgram(VENDIL_MPIEXEC, underMpirun(3, {"--resume", checkpoint}));
  EXPECT_NE(three.code, 0);
  EXPECT_EQ(three.errors.substr(0, three.errors.find("----")), wrongCount);
  const auto alone = runProgram(VENDIL_RUNNER, {"--resume", checkpoint});
  EXPECT_EQ(alone.code, 1);
  EXPECT_EQ(alone.errors,
            "vendil: cannot resume from \"" + checkpoint +
                "\": it was saved by island 0 of 2, not by a single run; resume with mpirun -n 2\n");
  std::filesystem::remove(checkpoint + ".1");
  const auto missing = runProgram(VENDIL_MPIEXEC, underMpirun(2, {"--resume", checkpoint}));
  EXPECT_NE(missing.code, 0);
  EXPECT_EQ(
      missing.errors.substr(0, missing.errors.find("----")),
      "vendil: cannot resume from \"" + checkpoint + ".1\": cannot open it: No such file or directory\n");
  std::filesystem::remove_all(directory);
}

// NSGA-II on two islands with migration: saving and resuming leave the job's output as it was, and
// island 0 reports one front gathered from both islands.
TEST_F(Islands, FrontsOfSeveralObjectivesResumeAsTheJobThatNeverStopped) {
  const std::string directory = freshDirectory();
  const std::string whole = expectResumedAsTheWholeJob(
      {std::string(std::getenv("VENDIL_SOURCE_DIR")) + "/examples/zdt1.xml", "--set", "term.maxgen=8",
       "--set", "population.size=12", "--set", "migration.interval=3"},
      directory + "run.xml", "5", 5, 1, 12);
  EXPECT_EQ(occurrences(whole, "Front: "), 1u);
  EXPECT_EQ(occurrences(whole, "Objective 2: "), 1u);
  std::filesystem::remove_all(directory);
}

// Two islands of the generational GA on real vectors, exchanging migrants, resume from their
// checkpoints as the job that never stopped.
TEST_F(Islands, RealVectorsUnderTheGenerationalAlgorithmResumeAsTheJobThatNeverStopped) {
  const std::string directory = freshDirectory();
  std::ofstream(directory + "vectors.xml")
      << "<Vendil><Algorithm><GenerationalGA><Entry key=\"elitism\">2</Entry></GenerationalGA></Algorithm>"
         "<Genotype><FloatingPoint><Entry key=\"dimension\">5</Entry><Entry key=\"lbound\">-5.12</Entry>"
         "<Entry key=\"ubound\">5.12</Entry></FloatingPoint></Genotype><Registry>"
         "<Entry key=\"problem\">rastrigin</Entry><Entry key=\"crossover.operators\">sbx:0.9</Entry>"
         "<Entry key=\"population.demes\">2</Entry><Entry key=\"population.size\">12</Entry>"
         "<Entry key=\"migration.interval\">2</Entry><Entry key=\"randomizer.kind\">mt64</Entry>"
         "<Entry key=\"randomizer.seed\">21</Entry><Entry key=\"term.maxgen\">9</Entry></Registry></Vendil>";
  const std::string whole =
      expectResumedAsTheWholeJob({directory + "vectors.xml"}, directory + "run.xml", "4", 8, 2, 12);
  EXPECT_NE(whole.find("<FloatingPoint size=\"5\">"), std::string::npos);
  std::filesystem::remove_all(directory);
}

// A mistake every island shares is written once, by island 0, and the job ends with a failure.
TEST_F(Islands, AMistakeEveryIslandMakesIsWrittenOnce) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{islandsExample(), "--set", "evaluation.threads=5000"},
       "Error: evaluation.threads 5000 is more than 1024"},
      {{islandsExample(), "--set", "migration.topology=star"}, "migration.topology"},
      {{islandsExample(), "--stats", "-"}, "vendil: --stats \"-\": each island writes a file of its own"},
      {{islandsExample(), "--no-such-option"}, "--no-such-option"},
  };
  for (const auto& [arguments, mistake] : cases) {
    const auto outcome = runProgram(VENDIL_MPIEXEC, underMpirun(3, arguments));
    EXPECT_NE(outcome.code, 0) << mistake;
    const std::string said = outcome.errors.substr(0, outcome.errors.find("----"));
    EXPECT_EQ(occurrences(said, mistake), 1u) << said;
  }
}

// An island whose statistics file fails in mid-run (a pipe whose reader has gone) stops every island
// after that generation: the job ends at once as failed, with the reason said once and the best of
// the run printed.
TEST_F(Islands, AnIslandWhoseWritesFailStopsEveryIsland) {
  const std::string directory = freshDirectory();
  ASSERT_EQ(mkfifo((directory + "s.csv.1").c_str(), 0600), 0);
  std::string command = "head -c 3000 s.csv.1 > got.txt & " VENDIL_MPIEXEC;
  for (const std::string& argument :
       underMpirun(2, {islandsExample(), "--set", "term.maxgen=100000", "--quiet", "--stats", "s.csv"})) {
    command += " " + argument;
  }
  // Opened for reading and writing at the end, the pipe lets the reader go whatever the job did.
  const auto outcome =
      runProgram("/bin/sh", {"-c", command + "; code=$?; : <>s.csv.1; wait; exit $code"}, directory);
  EXPECT_NE(outcome.code, 0);
  const std::string said = outcome.errors.substr(0, outcome.errors.find("----"));
  EXPECT_EQ(said, "vendil: cannot write statistics file \"s.csv.1\": Broken pipe\n");
  EXPECT_EQ(outcome.out.rfind("\nBest of run: \n", 0), 0u) << outcome.out;
  std::filesystem::remove_all(directory);
}

// An island whose evaluation fails in mid-run (its problem's command dies on island 1 alone) ends the
// whole job at once with that island's line, instead of leaving the others waiting for it.
TEST_F(Islands, AnIslandWhoseEvaluationFailsEndsTheJob) {
  const std::string directory = freshDirectory();
  const std::string command =
      "n=0; while read -r g; do [ -n \"$g\" ] || continue; n=$((n+1)); "
      "[ \"$OMPI_COMM_WORLD_RANK\" = 1 ] &amp;&amp; [ $n -gt 500 ] &amp;&amp; exit 3; echo 1; done";
  std::ofstream(directory + "run.xml")
      << "<Vendil><Algorithm><SteadyStateTournament/></Algorithm><Genotype><BitString/></Genotype><Registry>"
         "<Entry key=\"problem\">command</Entry><Entry key=\"problem.command\">"
      << command
      << "</Entry><Entry key=\"population.size\">20</Entry><Entry key=\"term.maxgen\">100000</Entry>"
         "<Entry key=\"randomizer.seed\">3</Entry></Registry></Vendil>";
  const auto outcome = runProgram(VENDIL_MPIEXEC, underMpirun(2, {"run.xml", "--quiet"}), directory);
  EXPECT_NE(outcome.code, 0);
  const std::string line = "Error: problem.command \"";
  EXPECT_EQ(outcome.errors.find(line), outcome.errors.rfind(line)) << outcome.errors;
  EXPECT_NE(outcome.errors.find("ended with exit code 3 before answering individual 1 of "),
            std::string::npos)
      << outcome.errors;
  std::filesystem::remove_all(directory);
}

std::vector<pid_t> childrenOf(pid_t parent) {
  std::vector<pid_t> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string pid, name, state;
    long ppid = 0;
    // The name is in parentheses and may hold blanks; the fields after it are what counts.
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    rest >> state >> ppid;
    if (ppid == parent) {
      children.push_back(static_cast<pid_t>(std::stol(entry.path().filename().string())));
    }
  }
  return children;
}

// A long run of three islands that a signal reaches once every island is under way: SIGKILL to one
// island must end the whole job with a failure rather than leave the others waiting for it; SIGINT
// or SIGTERM to every island (as a batch system sends it) saves the checkpoints, says how to resume
// and ends the job with 128 + the signal, which mpirun passes on.
TEST_F(Islands, ASignalToTheIslandsEndsTheWholeJob) {
  struct Case {
    int signal;
    bool everyIsland;
    int code;  // -1: any failure
  };
  for (const Case c : {Case{SIGKILL, false, -1}, Case{SIGINT, true, 130}, Case{SIGTERM, true, 143}}) {
    SCOPED_TRACE(c.signal);
    const std::string directory = freshDirectory();
    std::vector<std::string> arguments = {VENDIL_MPIEXEC};
    for (const std::string& argument :
         underMpirun(3, {islandsExample(), "--set", "term.maxgen=100000", "--trace-dir", directory,
                         "--checkpoint", directory + "c.ckpt", "--checkpoint-every", "1"})) {
      arguments.push_back(argument);
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = directory + "out.txt";
    const std::string errors = directory + "errors.txt";
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT, 0600);
    pid_t job = 0;
    ASSERT_EQ(posix_spawn(&job, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    const auto patience = std::chrono::seconds(60);
    auto start = std::chrono::steady_clock::now();
    // Every island has saved once, so each catches the signals.
    while (!std::filesystem::exists(directory + "c.ckpt.2") ||
           !std::filesystem::exists(directory + "c.ckpt.1") ||
           !std::filesystem::exists(directory + "c.ckpt") || childrenOf(job).size() < 3) {
      ASSERT_LT(std::chrono::steady_clock::now() - start, patience) << "the islands never started";
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::vector<pid_t> islands = childrenOf(job);
    for (std::size_t island = c.everyIsland ? 0 : 1; island < (c.everyIsland ? islands.size() : 2);
         ++island) {
      ASSERT_EQ(kill(islands[island], c.signal), 0);
    }

    int status = 0;
    start = std::chrono::steady_clock::now();
    while (waitpid(job, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() - start > patience) {
        kill(job, SIGKILL);
        waitpid(job, &status, 0);
        FAIL() << "the job went on after the signal";
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (c.code < 0) {
      EXPECT_TRUE(!WIFEXITED(status) || WEXITSTATUS(status) != 0);
    } else {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), c.code);
      std::ifstream said(errors);
      const std::string text((std::istreambuf_iterator<char>(said)), std::istreambuf_iterator<char>());
      EXPECT_NE(text.find("vendil: interrupted after generation "), std::string::npos) << text;
    }
    std::filesystem::remove_all(directory);
  }
}
#endif

// The roulette wheel and the generational GA evaluate on every thread asked for; the trace, report
// and statistics are those of one thread.
TEST(EvaluationThreads, AnyNumberOfThreadsWritesTheSameRun) {
  const std::string generational =
      std::string(std::getenv("VENDIL_SOURCE_DIR")) + "/examples/generational.xml";
  for (const std::string& example : {islandsExample(), generational}) {
    const auto run = [&](const char* threads) {
      return runProgram(VENDIL_RUNNER, {example, "--set", "term.maxgen=8", "--set",
                                        std::string("evaluation.threads=") + threads});
    };
    const auto one = run("1");
    ASSERT_EQ(one.code, 0) << one.errors;
    for (const char* threads : {"2", "4", "0"}) {
      const auto many = run(threads);
      EXPECT_EQ(many.code, 0) << many.errors;
      EXPECT_EQ(many.out, one.out) << example << ", " << threads << " threads";
    }
  }
}

}  // namespace
