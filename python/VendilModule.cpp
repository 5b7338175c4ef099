// The Python module `vendil`: a fitness written in Python, run by the engine. The binding converts
// values; the run itself is HostedRun's and the scoring PythonFitness's. Under mpirun each process is
// one island of the run, over the runner's own MPI link.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <vendil/engine/HostedRun.h>
#include <vendil/engine/IslandStart.h>
#include <vendil/framework/State.h>
#include <vendil/population/Fitness.h>
#include <vendil/population/FitnessMulti.h>
#include <vendil/population/HallOfFame.h>
#include <vendil/population/Individual.h>
#include "PythonFitness.h"
#ifdef VENDIL_WITH_MPI
#include "programs/mpi/MpiIslands.h"
#endif

namespace py = pybind11;

namespace vendil {
namespace {

// One individual of the results, as Python values.
struct PyIndividual {
  py::object genome;
  // With a single-valued fitness, objectives repeats this number as its one entry: 3.5 here goes
  // with objectives [3.5].
  double fitness = 0.0;
  py::array_t<double> objectives;
  double violation = 0.0;
};

// The non-dominated front of a run of several objectives, as arrays with one row per member.
struct PyFront {
  // Entry i of the three members describes the same individual, because resultOf fills them from
  // lists it extends together.
  py::object genomes;
  py::array_t<double> objectives;
  py::array_t<double> violations;
};

// What a run gives back, as Python values.
struct RunResult {
  // Empty when the hall of fame has no member; otherwise it shares its Python objects with the
  // first entry of hallOfFame, since copying a py::object only adds a reference.
  std::optional<PyIndividual> best;
  std::vector<PyIndividual> hallOfFame;
  std::optional<PyFront> front;
  // A Python list rather than a std::vector, so each read from Python gives the same list, and
  // statisticsArray sees changes made to it.
  py::list statistics;
  std::uint32_t seed = 0;
  // The defaults 0 and 1 describe a process that runs by itself; runHosted overwrites them only
  // when there are islands.
  std::uint32_t island = 0;
  std::uint32_t islands = 1;
  std::uint32_t generations = 0;
  std::uint64_t evaluations = 0;
  bool stopped = false;
};

// The fields of a statistics record, in the order of the runner's statistics file.
const char* const statisticsFields[] = {"generation", "deme", "evaluations", "best",
                                        "worst",      "mean", "stddev",      "seconds"};

// The records' "hypervolume" of a run of several objectives.
constexpr const char* hypervolumeField = "hypervolume";

// Builds the structured array anew at each call: first the dtype as pairs of name and type, then
// one tuple per record in the same field order, which NumPy matches by position. Without records
// the array has length zero and the eight basic fields. A record's nested objectives and front are
// left out, as they are not single numbers.
py::array statisticsArray(const RunResult& result) {
  const py::module_ numpy = py::module_::import("numpy");
  // Paired by index with statisticsFields, so a field added there needs its type at the same place
  // here.
  const char* const types[] = {"u4", "u4", "u8", "f8", "f8", "f8", "f8", "f8"};
  std::vector<const char*> fields(std::begin(statisticsFields), std::end(statisticsFields));
  py::list dtype;
  for (std::size_t f = 0; f < fields.size(); ++f) {
    dtype.append(py::make_tuple(fields[f], types[f]));
  }
  // The first record decides for all: addDemeFigures writes the hypervolume only for scores of
  // several objectives, and a later record without it would raise KeyError while its row is
  // filled.
  if (!result.statistics.empty() && result.statistics[0].contains(hypervolumeField)) {
    fields.push_back(hypervolumeField);
    dtype.append(py::make_tuple(hypervolumeField, "f8"));
  }
  py::list rows;
  for (const py::handle record : result.statistics) {
    // NumPy takes a tuple as one record of a structured dtype but reads a list as a further
    // dimension, so the rows must be tuples.
    py::tuple row(fields.size());
    for (std::size_t f = 0; f < fields.size(); ++f) {
      row[f] = record[py::str(fields[f])];
    }
    rows.append(row);
  }
  return numpy.attr("array")(rows, py::arg("dtype") = dtype);
}

// The array copies the numbers, as no owner is passed along with the pointer, so the vector may go
// once this returns.
py::array_t<double> vectorArray(const std::vector<double>& values) {
  return py::array_t<double>(static_cast<py::ssize_t>(values.size()), values.data());
}

// Rows of numbers as a 2-D array of the given width (an empty list of rows still has it).
py::array_t<double> table(const std::vector<std::vector<double>>& rows, std::size_t width) {
  // The width comes from the caller because an empty list of rows cannot tell it: no rows of width
  // 2 give shape (0, 2), three rows give (3, 2).
  py::array_t<double> array({static_cast<py::ssize_t>(rows.size()), static_cast<py::ssize_t>(width)});
  double* out = array.mutable_data();
  for (const std::vector<double>& row : rows) {
    // The rows are written head to tail into one contiguous block, so each must have exactly width
    // numbers; a shorter one would shift all that follow.
    out = std::copy(row.begin(), row.end(), out);
  }
  return array;
}

// Best, worst, mean and deviation of a deme's values or of one objective's.
template <typename Figures>
void addSpread(py::dict& dict, const Figures& figures) {
  dict["best"] = figures.best;
  dict["worst"] = figures.worst;
  dict["mean"] = figures.mean;
  dict["stddev"] = figures.deviation;
}

// The deme's figures, and for scores of several objectives each objective's, the front's objective
// vectors and its hypervolume.
void addDemeFigures(py::dict& dict, const DemeStatistics& figures) {
  addSpread(dict, figures);
  // A single-valued score stops here, so its dict has no objectives, hypervolume or front key at
  // all; statisticsArray relies on that absence to choose its fields.
  if (figures.objectives.empty()) {
    return;
  }
  py::list objectives;
  for (const ObjectiveStatistics& objective : figures.objectives) {
    py::dict one;
    addSpread(one, objective);
    objectives.append(one);
  }
  dict["objectives"] = objectives;
  dict[hypervolumeField] = figures.hypervolume;
  dict["front"] = table(figures.front, figures.objectives.size());
}

// The form that observers get. It has the deme's size, which the records of statisticsRecords
// leave out.
py::dict demeFigures(const DemeStatistics& figures) {
  py::dict deme;
  deme["size"] = figures.size;
  addDemeFigures(deme, figures);
  return deme;
}

// Evaluations and seconds stand once at the top, and each deme's figures are nested in demes,
// where the position in the list is the deme's number. statisticsRecords flattens the same
// reports.
py::dict reportDict(const GenerationReport& report) {
  py::dict dict;
  dict["generation"] = report.generation;
  dict["evaluations"] = report.evaluations;
  dict["seconds"] = report.seconds;
  py::list demes;
  for (const DemeStatistics& figures : report.demes) {
    demes.append(demeFigures(figures));
  }
  dict["demes"] = demes;
  return dict;
}

// The statistics file's records: one per deme and generation.
py::list statisticsRecords(const std::vector<GenerationReport>& history) {
  py::list records;
  for (const GenerationReport& report : history) {
    // Each deme repeats its report's generation, evaluations and seconds, so 3 reports of 2 demes
    // give 6 records, and evaluations must not be summed over the demes of one generation.
    for (std::size_t deme = 0; deme < report.demes.size(); ++deme) {
      const DemeStatistics& figures = report.demes[deme];
      py::dict record;
      record["generation"] = report.generation;
      record["deme"] = deme;
      record["evaluations"] = report.evaluations;
      addDemeFigures(record, figures);
      record["seconds"] = report.seconds;
      records.append(record);
    }
  }
  return records;
}

// A value of the configuration as an Entry's text: reals in full, so that they read back exactly.
std::string entryText(const py::handle value) {
  // Bool has to be tested before int, because Python's bool is a subclass of int and str(True)
  // would give "True" instead of "1".
  if (py::isinstance<py::bool_>(value)) {
    return value.cast<bool>() ? "1" : "0";
  }
  if (py::isinstance<py::int_>(value) || py::isinstance<py::str>(value)) {
    return py::str(value);
  }
  if (py::isinstance<py::float_>(value)) {
    // Python's repr of a float is the shortest text that reads back as the same double, so 0.1
    // becomes "0.1".
    return py::repr(value);
  }
  throw py::type_error("configuration value " + std::string(py::repr(value)) + " is not a number or a text");
}

// Entries keep the dict's insertion order. A value of another type, None or a list for example,
// raises TypeError from entryText before the engine is given any entry.
std::vector<ConfigurationEntry> configurationEntries(const py::dict& config) {
  std::vector<ConfigurationEntry> entries;
  for (const auto& [key, value] : config) {
    entries.emplace_back(py::str(key), entryText(value));
  }
  return entries;
}

// Raised with the engine's own lines when a run cannot start or a checkpoint cannot be written.
struct RunError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

#ifdef VENDIL_WITH_MPI
// The job mpirun started, joined at the first run and left when the interpreter exits; a process
// started without mpirun never touches MPI.
const MpiSession& jobSession() {
  // The initialiser runs once, at the first call, so all later runs in this process share one
  // session. An atexit handler deletes it while the interpreter still works, where a static
  // destructor would come later.
  static const MpiSession* const session = [] {
    int argc = 0;
    char** argv = nullptr;
    const auto* joined = new MpiSession(argc, argv);
    py::module_::import("atexit").attr("register")(py::cpp_function([joined] { delete joined; }));
    return joined;
  }();
  return *session;
}

// The job's islands; null when the process runs by itself.
IslandLinkP jobIslands() {
  // A job of one process counts as a run by itself, so callers need only test the pointer:
  // non-null means at least two islands.
  const IslandLinkP islands = jobSession().islands();
  return islands && islands->count() > 1 ? islands : nullptr;
}

// An island whose run fails once under way would leave the others waiting for it at the next
// migration: it prints why, once, and ends the whole job with exit code 1, as the runner's islands do.
[[noreturn]] void abandonJob(const std::string& why) {
  // Needs the GIL, as it writes through Python's own streams. Both are flushed before the job is
  // abandoned, or text still in their buffers could be lost.
  const py::module_ sys = py::module_::import("sys");
  sys.attr("stderr").attr("write")(why);
  sys.attr("stdout").attr("flush")();
  sys.attr("stderr").attr("flush")();
  jobSession().abandon(1);
}
#else
// Open MPI sets this variable in the processes it starts. Unset or "1" gives a run by itself; "4"
// raises RunError, where otherwise four unconnected runs would start, each taking itself for the
// only one.
IslandLinkP jobIslands() {
  const char* const size = std::getenv("OMPI_COMM_WORLD_SIZE");
  if (size != nullptr && std::string(size) != "1") {
    throw RunError("this vendil module was built without Open MPI and cannot run as islands under mpirun");
  }
  return nullptr;
}

// Lets runHosted compile unchanged. It calls this only when it has islands, and jobIslands here
// returns null or throws, so those branches are not taken in this build.
[[noreturn]] void abandonJob(const std::string& why) { throw RunError(why); }
#endif

// The traceback Python prints for the error, as text.
std::string tracebackText(py::error_already_set& error) {
  // format_exception returns strings that already carry their newlines, hence the join with an
  // empty separator.
  const py::list lines =
      py::module_::import("traceback").attr("format_exception")(error.type(), error.value(), error.trace());
  return py::str(py::str("").attr("join")(lines));
}

// The scoring that the arguments ask for: maximize True or False for one value, a sequence of them
// for one objective each.
PythonScoring scoringOf(const py::object& maximize, bool batched, bool constrained) {
  // The constructor of PythonRun calls this, so a wrong maximize raises TypeError when the Run is
  // made, not when it starts. True sets the single direction and leaves goals empty; (False, True)
  // gives the goals Minimise and Maximise in that order.
  PythonScoring scoring;
  scoring.batched = batched;
  scoring.constrained = constrained;
  if (py::isinstance<py::bool_>(maximize)) {
    scoring.maximize = maximize.cast<bool>();
    return scoring;
  }
  if (py::isinstance<py::sequence>(maximize) && !py::isinstance<py::str>(maximize)) {
    for (const py::handle direction : maximize) {
      if (!py::isinstance<py::bool_>(direction)) {
        // One wrong element voids the whole sequence: (True, 1) drops the goal already gathered,
        // and the empty goals then lead to the same error as an empty sequence.
        scoring.goals.clear();
        break;
      }
      scoring.goals.push_back(direction.cast<bool>() ? FitnessMulti::Goal::Maximise
                                                     : FitnessMulti::Goal::Minimise);
    }
    if (!scoring.goals.empty()) {
      return scoring;
    }
  }
  throw py::type_error("maximize is True, False, or a sequence of them with one per objective, not " +
                       std::string(py::repr(maximize)));
}

// A run that a Python program configures, observes and stops.
class PythonRun {
 public:
  // The configuration is only stored here. evolve reads it at each call, so a missing or wrong one
  // is reported there, and a dict changed between two calls takes effect.
  PythonRun(py::object fitness, py::object config, const py::object& maximize, bool batched, bool constrained,
            std::optional<std::uint32_t> seed)
      : fitness_(std::move(fitness)),
        config_(std::move(config)),
        scoring_(scoringOf(maximize, batched, constrained)),
        seed_(seed) {}

  // Callbacks stay registered for later evolve and resume calls of the same Run.
  void observe(py::object callback) { observers_.push_back(std::move(callback)); }

  // Holding the mutex over requestStop keeps the run from being withdrawn, and then destroyed,
  // while another thread uses it here. With no run at work the call does nothing and is not
  // remembered for the next one.
  void stop() {
    const std::lock_guard<std::mutex> lock(activeMutex_);
    if (active_ != nullptr) {
      active_->requestStop();
    }
  }

  RunResult evolve(const std::optional<std::filesystem::path>& checkpoint, std::uint32_t every,
                   const std::optional<std::filesystem::path>& trace) {
    if (config_.is_none()) {
      throw py::value_error("the run has no configuration: give a dict of keys or an XML file's path");
    }
    // Each call makes a new HostedRun and a new PythonFitness, so one Run can evolve more than
    // once.
    HostedRun run(std::make_shared<PythonFitness>(fitness_, scoring_));
    if (py::isinstance<py::dict>(config_)) {
      run.useConfigurationEntries(configurationEntries(config_));
    } else {
      // os.fspath accepts a text or a path object and raises TypeError for a number or a list.
      run.useConfigurationFile(py::str(py::module_::import("os").attr("fspath")(config_)));
    }
    // Set after the configuration, whose seed it is to override; None leaves that seed alone,
    // while 0 is passed on like any other number.
    if (seed_) {
      run.useSeed(*seed_);
    }
    if (every != 0 && !checkpoint) {
      throw py::value_error("checkpoint_every needs a checkpoint path");
    }
    return runHosted(run, checkpoint, every, trace);
  }

  RunResult resume(const std::filesystem::path& checkpoint, std::uint32_t every,
                   const std::optional<std::filesystem::path>& trace) {
    HostedRun run(std::make_shared<PythonFitness>(fitness_, scoring_));
    run.resumeFrom(checkpoint.string());
    // The file resumed from is also the one to write, so new checkpoints go over it. The config
    // and seed given to the constructor are not read on this path.
    return runHosted(run, checkpoint, every, trace);
  }

 private:
  RunResult runHosted(HostedRun& run, const std::optional<std::filesystem::path>& checkpoint,
                      std::uint32_t every, const std::optional<std::filesystem::path>& tracePath) {
    // Comes first because the trace file's name and the handling of errors depend on whether there
    // are islands. With MPI built in, the first call is also what joins the job.
    const IslandLinkP islands = jobIslands();
    if (islands) {
      run.useIslands(islands);
    }
    if (checkpoint) {
      run.useCheckpoints(checkpoint->string(), every);
    }
    // Declared outside the if because the run keeps a pointer to it: the stream must stay open
    // until run.run has returned.
    std::ofstream trace;
    if (tracePath) {
      // Each island traces to a file of its own, as it saves its own checkpoint.
      const std::string path = islandFileName(tracePath->string(), islands ? islands->rank() : 0);
      trace.open(path);
      if (!trace) {
        const std::string why = "cannot write the trace file \"" + path + "\"";
        // The other islands would wait for this one.
        if (islands) {
          abandonJob(why + "\n");
        }
        throw py::value_error(why);
      }
      run.useTrace(&trace);
    }
    if (!observers_.empty()) {
      run.addGenerationObserver([this, &run](const GenerationReport& report) { notify(run, report); });
    }
    // Gathers the engine's messages while the GIL is released; afterwards they become the
    // RunError's text or, when the run succeeded, go to Python's stderr.
    std::ostringstream errors;
    bool ran = false;
    try {
      // The order matters: active is set before the GIL is released and cleared after it is taken
      // back. Both are undone before a catch block runs, so the handlers below may use Python.
      const Active active(*this, run);
      const py::gil_scoped_release release;
      ran = run.run(errors);
    } catch (py::error_already_set& error) {
      // Rethrowing lets pybind11 raise the original Python exception in the caller. This handler
      // must stand before the one for std::exception, from which error_already_set derives, or an
      // island would print a bare message instead of the traceback.
      if (!islands) {
        throw;
      }
      abandonJob(tracebackText(error));
    } catch (const std::exception& error) {
      if (!islands) {
        throw;
      }
      abandonJob(std::string("Error: ") + error.what() + "\n");
    }
    const std::string said = errors.str();
    // A false return is a refusal with its reason in errors, unlike an exception, so it becomes a
    // RunError on an island too and does not abandon the job.
    if (!ran) {
      // Island 0 alone tells what kept the islands from starting.
      const char* const failed = islands && islands->rank() > 0
                                     ? "the islands could not all start; island 0 says why"
                                     : "the run failed";
      // Trailing newlines are cut: in "Error: x\n" the last other character is at index 7, so 8
      // characters are kept. With newlines only, npos + 1 wraps to 0 and the message is empty.
      throw RunError(said.empty() ? failed : said.substr(0, said.find_last_not_of('\n') + 1));
    }
    if (!said.empty()) {
      py::module_::import("sys").attr("stderr").attr("write")(said);
    }
    RunResult result = resultOf(run);
    if (islands) {
      result.island = static_cast<std::uint32_t>(islands->rank());
      result.islands = static_cast<std::uint32_t>(islands->count());
    }
    return result;
  }

  // The observers in the order given, with the GIL; Python's pending signals run first.
  void notify(HostedRun& run, const GenerationReport& report) {
    // Called from within run.run, where the GIL is released, so it must be taken before any Python
    // object is touched.
    const py::gil_scoped_acquire gil;
    // Ctrl-C only leaves a mark until Python gets to handle it; this call runs the handler, and
    // the KeyboardInterrupt it raises travels out of run.run to runHosted.
    if (PyErr_CheckSignals() != 0) {
      throw py::error_already_set();
    }
    const py::dict figures = reportDict(report);
    for (const py::object& observer : observers_) {
      // Only the object False stops the run; 0 does not, nor does the None of a callback without a
      // return. The loop goes on after a stop request, so later observers still get this report,
      // in the same dict.
      if (observer(figures).is(py::bool_(false))) {
        run.requestStop();
      }
    }
  }

  // Makes the run the one stop ends while it is at work.
  struct Active {
    // A scope object, so the pointer is cleared even when run.run throws.
    Active(PythonRun& owner, HostedRun& run) : owner_(owner) { owner_.setActive(&run); }
    ~Active() { owner_.setActive(nullptr); }
    PythonRun& owner_;
  };

  // Takes the same mutex as stop, so clearing the pointer waits for a stop in progress.
  void setActive(HostedRun* run) {
    const std::lock_guard<std::mutex> lock(activeMutex_);
    active_ = run;
  }

  static RunResult resultOf(const HostedRun& run) {
    RunResult result;
    const HallOfFame& hallOfFame = *run.state()->hallOfFame();
    std::vector<IndividualP> members;
    std::vector<std::vector<double>> objectives;
    std::vector<double> violations;
    for (const IndividualP& member : hallOfFame.members()) {
      // Empty slots are skipped before anything is added, which keeps members, objectives and
      // violations in step for the front.
      if (member) {
        // The cast tells the kinds of score apart: a FitnessMulti brings its whole vector, any
        // other fitness its one value as a vector of length one.
        const auto* multi = dynamic_cast<const FitnessMulti*>(member->fitness.get());
        members.push_back(member);
        objectives.push_back(multi != nullptr ? multi->objectives
                                              : std::vector<double>{member->fitness->value});
        violations.push_back(member->fitness->violation);
        result.hallOfFame.push_back(
            {genomeOf(*member), member->fitness->value, vectorArray(objectives.back()), violations.back()});
      }
    }
    if (!result.hallOfFame.empty()) {
      result.best = result.hallOfFame.front();
    }
    // The test for members protects objectives.front(), which gives the table its number of
    // columns.
    if (hallOfFame.holdsFront() && !members.empty()) {
      result.front =
          PyFront{genomesOf(members), table(objectives, objectives.front().size()), vectorArray(violations)};
    }
    result.statistics = statisticsRecords(run.history());
    result.seed = run.seed();
    result.generations = run.state()->generation();
    result.evaluations = run.state()->evaluations();
    result.stopped = run.stoppedEarly();
    return result;
  }

  py::object fitness_;
  py::object config_;
  PythonScoring scoring_;
  std::optional<std::uint32_t> seed_;
  std::vector<py::object> observers_;
  // Guards active_, which stop may read from another thread while runHosted sets or clears it.
  std::mutex activeMutex_;
  HostedRun* active_ = nullptr;  // the run at work, for stop
};

}  // namespace
}  // namespace vendil

namespace {

using vendil::PyFront;
using vendil::PyIndividual;
using vendil::PythonRun;
using vendil::RunResult;

// This help text promises behaviour that lives elsewhere, such as the GIL's release in runHosted
// and the traceback from abandonJob, so a change there needs a change here.
constexpr const char* moduleDoc =
    R"(Evolutionary runs of the Vendil engine, scored by a fitness written in Python.

A problem is a callable: fitness(genome) -> float for one individual, or, with batched=True,
fitness(batch) -> sequence of floats for many at once. Genomes are NumPy arrays: uint8 0/1 for
BitString, float64 values for FloatingPoint and Binary (decoded) (a batch is a 2-D array, one row per
individual); a Tree is a list of its primitives' names in prefix order (a batch, a list of them). An
individual with several genotypes gets a tuple, one entry per genotype.

Several objectives: maximize=(False, False) gives one direction per objective, and the fitness returns
a sequence of that many numbers (batched: a 2-D array, one row per individual). Constraints:
constrained=True, and the fitness returns (objectives, violation) (batched: (objectives, violations)),
a violation 0 when every constraint is kept; feasible beats infeasible, then the smaller violation.

The configuration is a dict of the configuration keys ("BitString.size", "population.size",
"term.maxgen", "RouletteWheel.crxprob", ...; "Genotype" and "Algorithm" name a genotype kind or an
algorithm without setting a key of it) or the path of an XML configuration file.

The engine releases the GIL while it works and takes it only to call Python. An exception in the
fitness or an observer ends the run and is raised again in the caller; Ctrl-C raises
KeyboardInterrupt the same way.

Under mpirun with more than one process, each process is one island of the run, as the vendil
program's are: the same calls on every island, island 0's seed, stops agreed by all, a checkpoint and
a trace file per island (PATH, PATH.1, ...), the best of all islands on island 0. An exception on one
island prints its traceback and ends the whole job instead of being raised.)";

constexpr const char* runDoc = R"(A run: the fitness, its direction, the configuration and the seed.

fitness: the callable that scores individuals (see the module's help).
config: a dict of configuration keys, or the path of an XML configuration file; None for a run
    that only resumes.
maximize: True when larger fitness values are better, False when smaller ones are; a sequence of
    them for several objectives, one per objective in the fitness's order.
batched: True when the fitness scores a whole batch in one call.
constrained: True when the fitness returns (objectives, violation), batched (objectives, violations).
seed: the random seed (randomizer.seed) over the configuration's; None or 0 draws one, which
    Result.seed tells.)";

// A run by itself also raises ValueError for a missing configuration, for checkpoint_every without
// a checkpoint and for a trace file that cannot be opened.
constexpr const char* evolveDoc = R"(Runs the evolution to its end and returns its Result.

checkpoint: a file that receives the run every checkpoint_every generations, and when stop or an
    observer ends the run early, so that resume goes on from there.
checkpoint_every: generations between two checkpoints; 0 writes one only when the run is stopped.
trace: a file that receives the engine's trace and its best-of-run report.
Raises RunError with the engine's lines when the configuration is refused or a checkpoint cannot be
written, and whatever the fitness or an observer raised.)";

constexpr const char* resumeDoc =
    R"(Goes on with the run a checkpoint holds, to the end its configuration sets.

The checkpoint keeps the configuration, the seed's generator, the population, the hall of fame and the
statistics' history; the fitness must be the one the run began with. Later checkpoints replace the
same file. Result.statistics holds the generations made after the checkpoint.)";

}  // namespace

// Individual and Front are registered before Result, and Result before Run, so that the signatures
// pybind11 writes into the docstrings show Python names rather than C++ ones.
PYBIND11_MODULE(vendil, module) {
  module.doc() = moduleDoc;
  py::register_exception<vendil::RunError>(module, "RunError", PyExc_RuntimeError).doc() =
      "A run that could not start, or whose checkpoint could not be written; the text is the engine's.";

  // Like Front and Result it has no constructor bound: Python can only receive such objects, and
  // their attributes cannot be assigned.
  py::class_<PyIndividual>(module, "Individual", "One individual of a run's results.")
      .def_readonly("genome", &PyIndividual::genome, "The genome, as the fitness receives it.")
      .def_readonly("fitness", &PyIndividual::fitness,
                    "The fitness value; with several objectives, the first one's value.")
      .def_readonly("objectives", &PyIndividual::objectives,
                    "The objectives' values (float64), in the fitness's order; one for a single value.")
      .def_readonly("violation", &PyIndividual::violation,
                    "How far the individual breaks the constraints: 0 when it keeps them all.")
      .def("__repr__", [](const PyIndividual& individual) {
        return "Individual(fitness=" + std::string(py::repr(py::float_(individual.fitness))) +
               ", genome=" + std::string(py::repr(individual.genome)) + ")";
      });

  py::class_<PyFront>(module, "Front",
                      "The non-dominated front of a run of several objectives, one row per member.")
      .def_readonly("genomes", &PyFront::genomes, "The members' genomes, as a batched fitness receives them.")
      .def_readonly("objectives", &PyFront::objectives,
                    "The members' objectives: a 2-D float64 array, one column per objective.")
      .def_readonly("violations", &PyFront::violations, "The members' constraint violations (float64).");

  // Optional members read as None when unset. hall_of_fame becomes a new list and statistics_array
  // a new array at each read, so code that loops over them should keep the value.
  py::class_<RunResult>(module, "Result", "What a run gives back.")
      .def_readonly("best", &RunResult::best,
                    "The best individual of the run (None when none was scored); on island 0 of several, "
                    "the best of all islands.")
      .def_readonly(
          "hall_of_fame", &RunResult::hallOfFame,
          "The hall of fame's members, best first; with several objectives, the non-dominated front.")
      .def_readonly("front", &RunResult::front,
                    "With several objectives, the non-dominated front of every individual the run scored, as "
                    "arrays; None for one.")
      .def_readonly(
          "statistics", &RunResult::statistics,
          "One dict per deme and generation: generation, deme, evaluations, best, worst, mean, "
          "stddev (sample deviation) and seconds, as the runner's statistics file has them; with "
          "several objectives also objectives (one dict of best, worst, mean and stddev each), "
          "hypervolume (of the deme's front against NSGA2.reference, nan without one) and front (the "
          "deme's non-dominated objective vectors, a 2-D array).")
      .def_property_readonly("statistics_array", &vendil::statisticsArray,
                             "The statistics' numbers (and the hypervolume) as a NumPy structured array.")
      .def_readonly("seed", &RunResult::seed,
                    "The seed of the run, given or drawn (island 0's on every island).")
      .def_readonly("island", &RunResult::island,
                    "This process's island under mpirun, 0 to islands - 1; 0 for a run by itself.")
      .def_readonly("islands", &RunResult::islands, "The number of islands: the processes mpirun started.")
      .def_readonly("generations", &RunResult::generations,
                    "Generations completed (counted from the run's start).")
      .def_readonly("evaluations", &RunResult::evaluations, "Fitness evaluations made since the run's start.")
      .def_readonly("stopped", &RunResult::stopped,
                    "True when stop, an observer or a failed checkpoint ended the run before its own end.");

  // No binding here releases the GIL: evolve and resume need it to read their arguments and build
  // the result. runHosted lets it go just around the engine's work, which is when another thread
  // can call stop.
  py::class_<PythonRun>(module, "Run", runDoc)
      .def(py::init<py::object, py::object, const py::object&, bool, bool, std::optional<std::uint32_t>>(),
           py::arg("fitness"), py::arg("config") = py::none(), py::kw_only(), py::arg("maximize") = true,
           py::arg("batched") = false, py::arg("constrained") = false, py::arg("seed") = py::none())
      .def("observe", &PythonRun::observe, py::arg("callback"),
           "Calls callback(report) after the initial evaluation and after every generation; report is a dict "
           "with generation, evaluations, seconds and demes (a list of dicts: size, best, worst, mean, "
           "stddev, and with several objectives objectives, hypervolume and front as in the statistics). "
           "Returning False ends the run after that generation.")
      .def("stop", &PythonRun::stop,
           "Ends the run at work after the current generation; safe from any thread, the fitness and "
           "observers.")
      .def("evolve", &PythonRun::evolve, py::kw_only(), py::arg("checkpoint") = py::none(),
           py::arg("checkpoint_every") = 0, py::arg("trace") = py::none(), evolveDoc)
      .def("resume", &PythonRun::resume, py::arg("checkpoint"), py::kw_only(),
           py::arg("checkpoint_every") = 0, py::arg("trace") = py::none(), resumeDoc);

  // The Run lives for this one call and is not handed out, so the caller has nothing to call stop
  // on; an observer can still end the run by returning False.
  module.def(
      "evolve",
      [](py::object fitness, py::object config, const py::object& maximize, bool batched, bool constrained,
         std::optional<std::uint32_t> seed, const std::vector<py::object>& observers,
         const std::optional<std::filesystem::path>& checkpoint, std::uint32_t every,
         const std::optional<std::filesystem::path>& trace) {
        PythonRun run(std::move(fitness), std::move(config), maximize, batched, constrained, seed);
        // Observers have to be added before evolve, since runHosted checks once, before the engine
        // starts, whether there are any.
        for (const py::object& observer : observers) {
          run.observe(observer);
        }
        return run.evolve(checkpoint, every, trace);
      },
      py::arg("fitness"), py::arg("config"), py::kw_only(), py::arg("maximize") = true,
      py::arg("batched") = false, py::arg("constrained") = false, py::arg("seed") = py::none(),
      py::arg("observers") = std::vector<py::object>(), py::arg("checkpoint") = py::none(),
      py::arg("checkpoint_every") = 0, py::arg("trace") = py::none(),
      "Run(fitness, config, maximize=..., batched=..., constrained=..., seed=...).evolve(...) with the "
      "observers given.");
  module.def(
      "resume",
      [](const std::filesystem::path& checkpoint, py::object fitness, const py::object& maximize,
         bool batched, bool constrained, const std::vector<py::object>& observers, std::uint32_t every,
         const std::optional<std::filesystem::path>& trace) {
        // None is accepted as the configuration because resume, unlike evolve, does not look at
        // it.
        PythonRun run(std::move(fitness), py::none(), maximize, batched, constrained, std::nullopt);
        for (const py::object& observer : observers) {
          run.observe(observer);
        }
        return run.resume(checkpoint, every, trace);
      },
      py::arg("checkpoint"), py::arg("fitness"), py::kw_only(), py::arg("maximize") = true,
      py::arg("batched") = false, py::arg("constrained") = false,
      py::arg("observers") = std::vector<py::object>(), py::arg("checkpoint_every") = 0,
      py::arg("trace") = py::none(),
      "Run(fitness, maximize=..., batched=..., constrained=...).resume(checkpoint, ...) with the observers "
      "given.");
}
