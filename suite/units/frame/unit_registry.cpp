// The process-wide table of unit program factories.
#include "suite/units/frame/unit_registry.h"

#include <QHash>

#include <mutex>

namespace tv::units {
namespace {

// Keeps a single map from names to factories, with its mutex held for every access, and builds
// programs from it. Create looks the factory up, runs it and hands the program over with
// StopAndDelete as its deleter.
struct Table {
    std::mutex mutex;
    QHash<QString, UnitRegistry::Factory> factories;
};

Table& TheTable() {
    // Never deleted, so registrations with static lifetime can still unregister while the process
    // exits, in whatever order they are destroyed.
    static Table* table = new Table;
    return *table;
}

}  // namespace

void StopAndDelete::operator()(UnitProgram* program) const {
    if (program == nullptr) return;
    program->Stop();
    delete program;
}

void UnitRegistry::Register(const QString& name, Factory factory) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    t.factories[name] = std::move(factory);
}

void UnitRegistry::Unregister(const QString& name) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    t.factories.remove(name);
}

UnitRegistry::Factory UnitRegistry::Find(const QString& name) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    return t.factories.value(name);
}

UnitProgramPtr UnitRegistry::Create(const QString& name) {
    Factory factory;
    {
        Table& t = TheTable();
        std::lock_guard lock(t.mutex);
        auto it = t.factories.constFind(name);
        if (it == t.factories.constEnd()) return nullptr;
        // Copied so that the factory runs after the lock is released; a constructor that used the
        // registry would otherwise deadlock on this non-recursive mutex.
        factory = *it;
    }
    UnitProgramPtr program(factory().release());
    if (program != nullptr) program->name_ = name;
    return program;
}

}  // namespace tv::units
