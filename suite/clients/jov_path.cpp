// The path control takes its texts by reference, as its callers have always passed them.
#include "suite/clients/jov_path.h"

namespace tv {
namespace {

enum DispIds : DispId { kGetFolder = 3, kComposePath = 5, kGetPath = 6, kMakeFolders = 9 };

}  // namespace

const QUuid CDJovPath::kClassId{"{81A7C169-2312-4D88-A87A-82C2FBA700E8}"};

QString CDJovPath::GetPath(const QString& key) {
    Variant text(key);
    return Call<QString>(kGetPath, {}, {Variant::Ref(text)});
}

QString CDJovPath::GetFolder(const QString& key) {
    Variant text(key);
    return Call<QString>(kGetFolder, {}, {Variant::Ref(text)});
}

QString CDJovPath::ComposePath(const QString& folder, const QString& name, const QString& extension) {
    Variant texts[] = {Variant(folder), Variant(name), Variant(extension)};
    return Call<QString>(kComposePath, {}, {Variant::Ref(texts[0]), Variant::Ref(texts[1]), Variant::Ref(texts[2])});
}

QString CDJovPath::MakeFolders() {
    return Call<QString>(kMakeFolders, {});
}

}  // namespace tv
