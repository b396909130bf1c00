/*
 * Finds hosted controls, reads their properties and reads result files back through a second
 * component. Number builds on Read, and ReadBack steps the rig's clock through WaitFor until the
 * reader's worker is done. ReadBack also starts and stops the whole rig, so a test ends its own
 * run first.
 */
#include "tests/components/charts/xyz/xyz_support.h"

#include <functional>

namespace xyz {

tv::Control* Hosted(tv::Control* parent, int id) {
    if (parent == nullptr) return nullptr;
    for (tv::Window* child : parent->Children())
        if (child->ControlId() == id) return dynamic_cast<tv::Control*>(child);
    return nullptr;
}

tv::Variant Read(tv::Control* control, tv::DispId id) {
    tv::Variant r;
    if (control != nullptr) control->Invoke(id, tv::InvokeKind::PropertyGet, {}, &r);
    return r;
}

double Number(tv::Control* control, tv::DispId id) {
    // A value that does not convert becomes -1e9, which no test here expects.
    return Read(control, id).ToDouble().value_or(-1e9);
}

bool WaitForImpl(rig::Rig& rig, const std::function<bool()>& done) {
    constexpr int kSteps = 2000;  // 20 s of the clock's time
    for (int step = 0; step < kSteps && !done(); ++step)
        rig.Wait(10);
    // Asked once more, so that success in the last step still counts.
    return done();
}

Columns ReadBack(rig::Rig& rig, const QString& path, int column) {
    rig::Instance* reader = rig.Create(u"JOV.DetArray.1");
    if (reader == nullptr) return {};
    reader->Set(u"FormType", QStringLiteral("File"));
    reader->Set(u"FileName", path);
    reader->Set(u"ColNumber", std::int32_t{column});
    rig.Run(true);
    reader->SendInt(1, 1);
    // It reads on a worker and says so on pin 4: 1, then 0 when done.
    WaitFor(rig, [&] { return reader->SentOn(4).size() >= 2; });
    Columns c;
    if (reader->Last(3) != nullptr) c.x = reader->Last(3)->Floats();
    if (reader->Last(2) != nullptr) c.y = reader->Last(2)->Floats();
    rig.Run(false);
    rig.Destroy(reader);
    return c;
}

}  // namespace xyz
