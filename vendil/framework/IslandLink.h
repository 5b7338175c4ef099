#pragma once
/// @file
/// What a run exchanges with the runs of other processes when it is one island of several. The
/// framework only speaks through this interface; a host supplies the transport.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace vendil {

/// What a run exchanges with the runs of other processes when it is one island of several; a host supplies
/// the transport.
class IslandLink {
 public:
  virtual ~IslandLink() = default;
  /// This island's number, 0 to count() - 1.
  virtual std::size_t rank() const = 0;
  /// The number of islands.
  virtual std::size_t count() const = 0;
  /// Sends the text to the next island of the ring (the last to the first) and returns the text
  /// the previous one sent. Every island calls it at the same point of its run.
  virtual std::string passAlongRing(const std::string& text) = 0;
  /// True on every island when the flag is true on any; a collective step like passAlongRing.
  virtual bool anyOf(bool flag) = 0;
  /// Every island's text, in rank order, on island 0; an empty list on the others.
  virtual std::vector<std::string> gather(const std::string& text) = 0;
};

/// Shared ownership of an IslandLink.
using IslandLinkP = std::shared_ptr<IslandLink>;

}  // namespace vendil
