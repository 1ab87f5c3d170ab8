// Every DoorInfo field as text under its name, so that a test lists the fields it expects
// as one table and a mismatch names the field.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "door/door_info.hpp"

namespace zb::test {

using Fields = std::map<std::string, std::string>;
using ExpectedFields = std::vector<std::pair<std::string, std::string>>;

// Turns each field into text with one of three small converters, or takes it as it is when it is a
// string already. A field added to DoorInfo needs a row here under its own name before a test can
// expect it.
inline Fields FieldsOf(const DoorInfo& i) {
  const auto yes = [](bool b) { return std::string(b ? "yes" : "no"); };
  // A NUL is shown as a backslash and a zero, two visible characters, because the raw byte would
  // be lost in a failure message.
  const auto letter = [](char c) { return c == '\0' ? std::string("\\0") : std::string(1, c); };
  // The wide parameter makes small integer types print as numbers too, never as characters.
  const auto n = [](long long v) { return std::to_string(v); };
  return {
      {"bbs_name", i.bbs_name},
      {"com_port", n(i.com_port)},
      {"baud_rate", n(i.baud_rate)},
      {"parity", n(i.parity)},
      {"node_number", n(i.node_number)},
      {"flag_line5", yes(i.flag_line5)},
      {"flag_line6", yes(i.flag_line6)},
      {"flag_line7", yes(i.flag_line7)},
      {"flag_line8", yes(i.flag_line8)},
      {"flag_line9", yes(i.flag_line9)},
      {"user_name", i.user_name},
      {"location", i.location},
      {"home_phone", i.home_phone},
      {"data_phone", i.data_phone},
      {"password", i.password},
      {"security_level", n(i.security_level)},
      {"times_on", n(i.times_on)},
      {"last_call_date", i.last_call_date},
      {"seconds_left", n(i.seconds_left)},
      {"minutes_left", n(i.minutes_left)},
      {"graphics_mode", i.graphics_mode},
      {"page_length", n(i.page_length)},
      {"expert", yes(i.expert)},
      {"conferences", i.conferences},
      {"conference_exited_from", letter(i.conference_exited_from)},
      {"expiration_date", i.expiration_date},
      {"user_record_number", n(i.user_record_number)},
      {"default_protocol", letter(i.default_protocol)},
      {"uploads", n(i.uploads)},
      {"downloads", n(i.downloads)},
      {"daily_download_kilobytes", n(i.daily_download_kilobytes)},
      {"daily_download_limit_kilobytes", n(i.daily_download_limit_kilobytes)},
      {"alias", i.alias},
      {"door32_comm_type", n(i.door32_comm_type)},
      {"door32_comm_handle", n(i.door32_comm_handle)},
  };
}

// Each expected field holds its text; a name the fields lack is a fault of the table.
inline void ExpectFields(const Fields& actual, const ExpectedFields& expected) {
  // The walk goes over the expected table, so fields that a test does not list are not compared.
  for (const auto& [name, value] : expected) {
    const auto it = actual.find(name);
    // Without the continue the end iterator would be dereferenced below; this way the remaining
    // fields are still checked.
    if (it == actual.end()) {
      ADD_FAILURE() << "no field " << name;
      continue;
    }
    EXPECT_EQ(it->second, value) << name;
  }
}

}  // namespace zb::test
