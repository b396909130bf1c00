// The rig's own component that keeps one setting only in its property exchange, as a device component keeps the
// device it is set to: no dispatch property carries it, so only the stored exchange brings it back. Another setting
// is both a property and an exchange entry, so that a test can see which of the two has the last word. Told to, it
// fails to save its exchange.
#pragma once

namespace rig {

inline constexpr const char* kKeeperProgId = "Test.Keeper.1";

// Registers the keeper's class in the process while it lives.
class KeeperRegistration {
public:
    KeeperRegistration();
    ~KeeperRegistration();
    KeeperRegistration(const KeeperRegistration&) = delete;
    KeeperRegistration& operator=(const KeeperRegistration&) = delete;
};

}  // namespace rig
