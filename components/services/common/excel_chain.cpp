// Lending the chain's objects to the linked peers.
#include "components/services/common/excel_chain.h"

#include <vector>

namespace jov::services {

void SendInterface(CJovBasicOle& from, std::int32_t pin, const QString& tag, const tv::ExcelObject& object,
                   std::int32_t kind) {
    // The ends are taken first: a peer may link, unlink or close while it is called.
    struct End {
        tv::DispatchRef peer;
        std::int32_t peerPin;
    };
    std::vector<End> ends;
    for (const jov::LinkRecord& link : from.Links())
        if (link.ownPin == pin && link.peerWindow != 0 && link.IsLive())
            ends.push_back({link.peerDispatch, link.peerPin});
    const auto own = static_cast<std::uint32_t>(from.Handle());
    for (const End& end : ends) {
        tv::IDispatch* peer = end.peer.Get();
        if (peer == nullptr) continue;
        std::vector<tv::Variant> args{own, static_cast<std::uint32_t>(end.peerPin), tag, tv::Variant(object.Ref()),
                                      kind};
        tv::Variant result;
        peer->Invoke(kRefreshData4, tv::InvokeKind::Method, args, &result);
    }
}

tv::ExcelObject KeepObject(const tv::DispatchRef& lent, QStringView className) {
    tv::IDispatch* object = lent.Get();
    if (object == nullptr || object->ProgId() != QStringLiteral("Excel.") + className.toString()) return {};
    return tv::ExcelObject(lent);
}

}  // namespace jov::services
