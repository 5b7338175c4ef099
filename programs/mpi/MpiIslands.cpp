#include "programs/mpi/MpiIslands.h"

#include <mpi.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vendil {
namespace {

int checkedLength(const std::string& text) {
  if (text.size() > static_cast<std::size_t>(INT_MAX)) {
    throw std::length_error("an island's message is too long");
  }
  return static_cast<int>(text.size());
}

// Waits for the requests by looking at them with growing pauses, up to a millisecond: MPI's own
// waits spin, and an island that waits for a slower one would take the processor from it.
void await(MPI_Request* requests, int count) {
  auto pause = std::chrono::microseconds(20);
  int done = 0;
  MPI_Testall(count, requests, &done, MPI_STATUSES_IGNORE);
  while (done == 0) {
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(1000));
    MPI_Testall(count, requests, &done, MPI_STATUSES_IGNORE);
  }
}

// Every call is collective or paired, so all processes call in the same order; a process that dies
// makes mpirun end the job, and MPI's default error handler ends a process whose call fails.
class MpiIslandLink : public IslandLink {
 public:
  MpiIslandLink() {
    int rank = 0;
    int size = 1;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    MPI_Comm_size(MPI_COMM_WORLD, &size);
    rank_ = static_cast<std::size_t>(rank);
    count_ = static_cast<std::size_t>(size);
  }

  std::size_t rank() const override { return rank_; }
  std::size_t count() const override { return count_; }

  std::string passAlongRing(const std::string& text) override {
    const int next = static_cast<int>((rank_ + 1) % count_);
    const int previous = static_cast<int>((rank_ + count_ - 1) % count_);
    int length = checkedLength(text);
    int incoming = 0;
    MPI_Request sizes[2];
    MPI_Irecv(&incoming, 1, MPI_INT, previous, 0, MPI_COMM_WORLD, &sizes[0]);
    MPI_Isend(&length, 1, MPI_INT, next, 0, MPI_COMM_WORLD, &sizes[1]);
    await(sizes, 2);
    std::string received(static_cast<std::size_t>(incoming), '\0');
    MPI_Request texts[2];
    MPI_Irecv(received.data(), incoming, MPI_CHAR, previous, 1, MPI_COMM_WORLD, &texts[0]);
    MPI_Isend(text.data(), length, MPI_CHAR, next, 1, MPI_COMM_WORLD, &texts[1]);
    await(texts, 2);
    return received;
  }

  bool anyOf(bool flag) override {
    int local = flag ? 1 : 0;
    int any = 0;
    MPI_Request request;
    MPI_Iallreduce(&local, &any, 1, MPI_INT, MPI_LOR, MPI_COMM_WORLD, &request);
    await(&request, 1);
    return any != 0;
  }

  std::vector<std::string> gather(const std::string& text) override {
    int length = checkedLength(text);
    std::vector<int> lengths(rank_ == 0 ? count_ : 0);
    MPI_Gather(&length, 1, MPI_INT, lengths.data(), 1, MPI_INT, 0, MPI_COMM_WORLD);
    std::vector<int> offsets(lengths.size());
    long long total = 0;
    for (std::size_t r = 0; r < lengths.size(); ++r) {
      offsets[r] = static_cast<int>(total);
      total += lengths[r];
    }
    if (total > INT_MAX) {
      throw std::length_error("the islands' messages are too long together");
    }
    std::string all(static_cast<std::size_t>(total), '\0');
    MPI_Gatherv(text.data(), length, MPI_CHAR, all.data(), lengths.data(), offsets.data(), MPI_CHAR, 0,
                MPI_COMM_WORLD);
    std::vector<std::string> texts;
    for (std::size_t r = 0; r < lengths.size(); ++r) {
      texts.push_back(all.substr(static_cast<std::size_t>(offsets[r]), static_cast<std::size_t>(lengths[r])));
    }
    return texts;
  }

 private:
  std::size_t rank_ = 0;
  std::size_t count_ = 1;
};

// mpirun tells its processes their place in the job through the environment.
bool startedByMpirun() { return std::getenv("OMPI_COMM_WORLD_SIZE") != nullptr; }

}  // namespace

MpiSession::MpiSession(int& argc, char**& argv) : joined_(startedByMpirun()) {
  if (joined_) {
    // Only the thread that runs the evolution calls MPI; evaluation threads never do.
    int provided = 0;
    MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
  }
}

MpiSession::~MpiSession() {
  if (joined_) {
    MPI_Finalize();
  }
}

void MpiSession::abandon(int code) const {
  std::cout.flush();
  std::cerr.flush();
  MPI_Abort(MPI_COMM_WORLD, code);
  std::_Exit(code);  // MPI_Abort does not come back; this is for the compiler
}

IslandLinkP MpiSession::islands() const { return joined_ ? std::make_shared<MpiIslandLink>() : nullptr; }

}  // namespace vendil
