// Where players are sent for help: the credits label's box shows these two addresses.
#pragma once

namespace kvz {

inline constexpr const char* kSupportMail = "support@kavolenz.example";
inline constexpr const char* kSupportWeb = "https://kavolenz.example/support";

}  // namespace kvz
