#include "programs/BackgroundOutput.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vendil {
namespace {

bool writeAll(int descriptor, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(descriptor, data, size);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

// The blocks are left uninitialised, so that their pages cost nothing until text reaches them; the
// second is made with the first hand-over, which a short output never comes to.
BackgroundOutput::BackgroundOutput(int descriptor, std::size_t blockSize)
    : descriptor_(descriptor), blockSize_(blockSize), filling_(new char[blockSize]) {
  fillAfresh();
}

void BackgroundOutput::fillAfresh() { setp(filling_.get(), filling_.get() + blockSize_); }

BackgroundOutput::~BackgroundOutput() {
  sync();
  if (writer_.joinable()) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    writer_.join();
  }
}

BackgroundOutput::int_type BackgroundOutput::overflow(int_type character) {
  if (!handOver()) {
    return traits_type::eof();
  }
  if (traits_type::eq_int_type(character, traits_type::eof())) {
    return traits_type::not_eof(character);
  }
  *pptr() = traits_type::to_char_type(character);
  pbump(1);
  return character;
}

std::streamsize BackgroundOutput::xsputn(const char* text, std::streamsize count) {
  // One copy when the text fits in the block, as every trace step's does; the general way copies
  // piece by piece.
  if (count <= epptr() - pptr()) {
    std::memcpy(pptr(), text, static_cast<std::size_t>(count));
    pbump(static_cast<int>(count));
    return count;
  }
  return std::streambuf::xsputn(text, count);
}

int BackgroundOutput::sync() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!waitForWriter(lock)) {
    return -1;
  }
  // Nothing else runs now, so the rest is written here rather than handed over and waited for.
  const auto size = static_cast<std::size_t>(pptr() - pbase());
  fillAfresh();
  if (!writeAll(descriptor_, filling_.get(), size)) {
    failed_ = true;
    return -1;
  }
  return 0;
}

bool BackgroundOutput::handOver() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!waitForWriter(lock)) {
    return false;
  }
  writingSize_ = static_cast<std::size_t>(pptr() - pbase());
  if (!writing_) {
    writing_.reset(new char[blockSize_]);
  }
  filling_.swap(writing_);
  fillAfresh();
  busy_ = true;
  if (!writer_.joinable()) {
    writer_ = std::thread(&BackgroundOutput::writeBlocks, this);
  }
  lock.unlock();
  changed_.notify_all();
  return true;
}

bool BackgroundOutput::waitForWriter(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [this] { return !busy_; });
  return !failed_;
}

void BackgroundOutput::writeBlocks() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return busy_ || stopping_; });
    if (!busy_) {
      return;
    }
    lock.unlock();
    const bool written = writeAll(descriptor_, writing_.get(), writingSize_);
    lock.lock();
    failed_ = failed_ || !written;
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace vendil
