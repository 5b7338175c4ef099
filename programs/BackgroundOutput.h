#pragma once
// An output buffer whose full blocks a thread of its own writes to a file descriptor.
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <streambuf>
#include <thread>

namespace vendil {

// An output buffer whose full blocks a thread of its own writes to a file descriptor, so that a
// program printing a long trace to a file goes on working while the system takes the previous block.
// The thread starts with the first full block: a short output is written by the program itself when
// it is flushed. A flush returns once everything so far is written, and fails once any write failed.
// A block of a megabyte keeps the hand-overs, each of which wakes the thread, to a few hundred in a
// trace of two hundred megabytes; its pages cost nothing until text reaches them.
class BackgroundOutput : public std::streambuf {
 public:
  explicit BackgroundOutput(int descriptor, std::size_t blockSize = 1024 * 1024);
  ~BackgroundOutput() override;
  BackgroundOutput(const BackgroundOutput&) = delete;
  BackgroundOutput& operator=(const BackgroundOutput&) = delete;

 protected:
  int_type overflow(int_type character) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  // Hands the filled part of the block to the writer and starts filling the other block; false once
  // a write has failed.
  bool handOver();
  // Waits until the writer holds no block; gives whether every write so far succeeded.
  bool waitForWriter(std::unique_lock<std::mutex>& lock);
  void writeBlocks();
  // Makes the whole of filling_ the room for text.
  void fillAfresh();

  int descriptor_;
  std::size_t blockSize_;
  std::unique_ptr<char[]> filling_;
  std::unique_ptr<char[]> writing_;
  std::size_t writingSize_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool busy_ = false;      // the writer holds writing_
  bool stopping_ = false;  // the writer ends once it holds nothing
  bool failed_ = false;    // a write was refused; nothing more is written
  std::thread writer_;
};

}  // namespace vendil
