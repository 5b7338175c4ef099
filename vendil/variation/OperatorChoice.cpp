/*
 * Turns a configuration text into operator positions with shares, then picks a position per call
 * by comparing a draw with the running sum of the shares. Missing shares are filled in only after
 * the last entry, once the total given is known. The positions index the names as they stood at
 * reading time, so the operators must keep their order from read to choose.
 */
#include <vendil/variation/OperatorChoice.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string_view>

#include <vendil/framework/Format.h>
#include <vendil/framework/Randomizer.h>

namespace vendil {

namespace {

// Shares that add up to 1 in decimal need not do so in binary.
constexpr double shareSlack = 1e-9;

std::vector<std::string_view> entriesOf(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  while ((start = text.find_first_not_of(" \t\n\r,", start)) != std::string_view::npos) {
    const std::size_t end = std::min(text.find_first_of(" \t\n\r,", start), text.size());
    words.push_back(text.substr(start, end - start));
    start = end;
  }
  return words;
}

std::string knownNames(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) {
    if (!name.empty()) {
      text += (text.empty() ? "" : ", ") + name;
    }
  }
  return text;
}

}  // namespace

bool OperatorChoice::read(const std::string& key, const std::string& text,
                          const std::vector<std::string>& names, std::ostream& errors) {
  // Cleared first and refilled only on success, so a failed read leaves the choice inactive.
  entries_.clear();
  std::vector<Entry> read;
  double given = 0.0;
  std::size_t unshared = 0;
  for (const std::string_view entry : entriesOf(text)) {
    const std::size_t colon = entry.find(':');
    const std::string_view name = entry.substr(0, colon);
    const auto found = std::find(names.begin(), names.end(), name);
    if (name.empty() || found == names.end()) {
      errors << "Error: " << key << ": unknown operator \"" << name << "\" (known: " << knownNames(names)
             << ")" << std::endl;
      return false;
    }
    const auto position = static_cast<std::size_t>(found - names.begin());
    if (std::any_of(read.begin(), read.end(), [&](const Entry& e) { return e.position == position; })) {
      errors << "Error: " << key << ": operator \"" << name << "\" is named twice" << std::endl;
      return false;
    }
    double share = -1.0;  // not given
    if (colon != std::string_view::npos) {
      const std::string_view shareText = entry.substr(colon + 1);
      // The negated range test also refuses NaN, and since no accepted share is negative, -1 can
      // keep marking a missing one.
      if (!readNumber(shareText, share) || !(share >= 0.0 && share <= 1.0)) {
        errors << "Error: " << key << ": the share of \"" << name << "\" must be a number from 0 to 1, not \""
               << shareText << "\"" << std::endl;
        return false;
      }
      given += share;
    } else {
      ++unshared;
    }
    read.push_back({position, share});
  }
  if (given > 1.0 + shareSlack) {
    errors << "Error: " << key << ": the shares add up to " << formatNumber(given) << ", more than 1"
           << std::endl;
    return false;
  }
  // For "uniform:0.5 twopoint", given is 0.5 and one entry lacks a share, so rest is 0.5. The max
  // stops rest from going negative when given exceeds 1 within the slack.
  const double rest = unshared > 0 ? std::max(0.0, 1.0 - given) / static_cast<double>(unshared) : 0.0;
  for (Entry& entry : read) {
    entry.share = entry.share < 0.0 ? rest : entry.share;
  }
  entries_ = std::move(read);
  return true;
}

std::optional<std::size_t> OperatorChoice::choose(Randomizer& random) const {
  if (entries_.size() == 1 && entries_[0].share >= 1.0) {
    return entries_[0].position;
  }
  const double u = random.drawRawFraction();
  double reached = 0.0;
  // With shares 0.5 and 0.4, a draw of 0.7 passes 0.5 and stops at 0.9, the second entry, while
  // 0.95 passes both and gives none. The strict comparison keeps an entry with share 0 from being
  // picked.
  for (const Entry& entry : entries_) {
    reached += entry.share;
    if (u < reached) {
      return entry.position;
    }
  }
  return std::nullopt;
}

}  // namespace vendil
