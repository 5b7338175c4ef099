#include <vendil/framework/MemoryBudget.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <string>

namespace vendil {
namespace {

constexpr std::uint64_t unlimited = std::numeric_limits<std::uint64_t>::max();

// The number a control-group file holds; unlimited for "max", a missing file or anything else.
std::uint64_t numberIn(const std::string& path) {
  std::ifstream file(path);
  std::uint64_t value = 0;
  return file >> value ? value : unlimited;
}

std::uint64_t roomUnder(std::uint64_t limit, std::uint64_t used) {
  if (limit == unlimited) return unlimited;
  return limit > used ? limit - used : 0;
}

// The kernel's estimate of what can still be allocated without swapping. Total physical memory
// would admit a population that only fits by pushing other programs (or this one) into swap.
std::uint64_t availableOnMachine() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  std::uint64_t kilobytes = 0;
  while (meminfo >> key >> kilobytes) {
    if (key == "MemAvailable:") return kilobytes * 1024;
    meminfo.ignore(256, '\n');
  }
  // Kernels too old to report it: the physical memory is the best figure left.
  return static_cast<std::uint64_t>(sysconf(_SC_PHYS_PAGES)) *
         static_cast<std::uint64_t>(sysconf(_SC_PAGE_SIZE));
}

std::uint64_t roomInAddressSpace() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return unlimited;
  // The first figure of statm is the address space in use, in pages.
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  statm >> pages;
  return roomUnder(limit.rlim_cur, pages * static_cast<std::uint64_t>(sysconf(_SC_PAGE_SIZE)));
}

// The process's own control group, in the unified hierarchy ("0::/path") or the memory controller's
// ("N:memory:/path"); inside a container the group's files may sit at the root of the mount instead.
std::uint64_t roomInControlGroup() {
  std::ifstream groups("/proc/self/cgroup");
  std::string unified;
  std::string memory;
  for (std::string line; std::getline(groups, line);) {
    if (line.rfind("0::", 0) == 0) unified = line.substr(3);
    const std::string::size_type at = line.find(":memory:");
    if (at != std::string::npos) memory = line.substr(at + 8);
  }
  std::uint64_t room = unlimited;
  for (const std::string& folder : {"/sys/fs/cgroup" + unified, std::string("/sys/fs/cgroup")}) {
    room = std::min(room, roomUnder(numberIn(folder + "/memory.max"), numberIn(folder + "/memory.current")));
  }
  for (const std::string& folder : {"/sys/fs/cgroup/memory" + memory, std::string("/sys/fs/cgroup/memory")}) {
    room = std::min(room, roomUnder(numberIn(folder + "/memory.limit_in_bytes"),
                                    numberIn(folder + "/memory.usage_in_bytes")));
  }
  return room;
}

}  // namespace

std::uint64_t usableMemory() {
  return std::min({availableOnMachine(), roomInAddressSpace(), roomInControlGroup()});
}

std::uint64_t populationBytes(std::uint64_t demes, std::uint64_t demeSize, std::uint64_t bytesPerIndividual) {
  const std::uint64_t individuals =
      demeSize != 0 && demes > (unlimited - 1) / demeSize ? unlimited : demes * demeSize + 1;
  if (bytesPerIndividual != 0 && individuals > unlimited / bytesPerIndividual) return unlimited;
  return individuals * bytesPerIndividual;
}

}  // namespace vendil
