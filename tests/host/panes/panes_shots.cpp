// Renders the palette from the built catalogue, the property grid of a sum and a grid with every kind of editor
// open, into PNG files in the folder given as the argument, for looking at the panes without the program.
#include "host/panes/palette_pane.h"
#include "host/panes/project_tree_pane.h"
#include "host/panes/property_pane.h"
#include "platform/automation/registry.h"
#include "tests/host/project/fake_component.h"
#include "tests/support/rig.h"

#include <QApplication>
#include <QDir>

namespace {

// Searches depth first: names are in column 0, which also carries the child rows, and values are
// in column 1. Returns the value cell of the first row whose name matches exactly, case included,
// or null when there is none.
QStandardItem* Find(QStandardItem* parent, const QString& name) {
    for (int row = 0; row < parent->rowCount(); ++row) {
        if (parent->child(row, 0)->text() == name) return parent->child(row, 1);
        if (QStandardItem* found = Find(parent->child(row, 0), name)) return found;
    }
    return nullptr;
}

// A persistent editor stays open without focus, so it appears in the picture. A name that is not
// in the grid opens nothing and reports nothing.
void Open(tv::PropertyGrid& grid, const char* name) {
    if (QStandardItem* item = Find(grid.Model().invisibleRootItem(), QString::fromLatin1(name)))
        grid.openPersistentEditor(item->index());
}

void Save(QWidget& widget, const QString& path) {
    widget.show();
    // Lets the pending show and layout events run first, so that the picture has the final layout.
    QApplication::processEvents();
    widget.grab().save(path);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The folder must exist already, as saving a picture does not create it.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    tv::CCommon model;
    auto catalogue = tv::ReadCatalogue(tv::ProgramRoot() + QStringLiteral("/scada/_LibInfo.xml"));
    // If the catalogue can't be read, the model keeps its empty one and the pictures are still
    // made.
    if (catalogue) model.catalogue = *catalogue;

    tv::PalettePane palette(model);
    palette.resize(300, 560);
    palette.Fill();
    palette.View().expandAll();
    Save(palette, folder + "/palette.png");
    palette.FilterEdit().setText(QStringLiteral("лог"));
    // Applies the filter at once instead of after the pause in typing.
    palette.FilterNow();
    Save(palette, folder + "/palette-filtered.png");

    rig::Rig rig;
    rig::Instance* sum = rig.Create(u"JOV.Sum.1");
    // By now the palette pictures are written; without the sum the rest can't be drawn.
    if (sum == nullptr) return 1;
    tv::CompRecord record;
    record.progId = QStringLiteral("JOV.Sum.1");
    record.caption = QStringLiteral("Сложение 1");
    // Left, top, right and bottom: a block 62 wide and 50 high.
    record.blockRect = {100, 20, 162, 70};
    const int index = model.AddComponent(record);
    // The handle belongs to an instance created through the rig, so the rig has to outlive the
    // panes that read it.
    model.SetInstance(index, tv::InstanceRef{.exists = true, .window = sum->Scheme().Handle(), .control = nullptr});
    model.selectedComponents = {index};

    tv::PropertyPane pane(model);
    pane.resize(360, 620);
    pane.SetActivePage(0, false);
    pane.ShowProperties();
    // Editors can be opened only once ShowProperties has filled the grid with rows.
    Open(pane.Grid(), "First");
    Open(pane.Grid(), "Caption");
    Save(pane, folder + "/property-sum.png");

    // For Mode the grid takes the choices from the description: the part after the colon, each
    // choice ended by a semicolon.
    std::vector<tv::VarInfo> variables = {
        tvtest::Var(1, "LineColor", tv::VarType::I4, "Цвет линии"),
        tvtest::Var(2, "ImageFile", tv::VarType::BStr, "Файл изображения"),
        tvtest::Var(3, "Mode", tv::VarType::BStr, "Режим отображения: Стрелка; Шкала; Цифры;"),
        tvtest::Var(4, "Steps", tv::VarType::UI2, "Число делений"),
        tvtest::Var(5, "Smooth", tv::VarType::Bool, "Сглаживание"),
        tvtest::Var(6, "Maximum", tv::VarType::R8, "Верхний предел"),
        tvtest::Var(7, "Total", tv::VarType::I8, "Счётчик"),
    };
    tvtest::FakeComponent fake(tv::TypeInfo({}, variables));
    // Keyed by the number given first in each variable above. The text for 3 is one of Mode's
    // choices, and the value for 7 is too large for 32 bits.
    fake.values = {{1, tv::Variant(std::int32_t{0x3060D0})},
                   {2, tv::Variant(QStringLiteral("/data/pump.png"))},
                   {3, tv::Variant(QStringLiteral("Шкала"))},
                   {4, tv::Variant(std::uint16_t{10})},
                   {5, tv::Variant(true)},
                   {6, tv::Variant(250.0)},
                   {7, tv::Variant(std::int64_t{5'000'000'000})}};
    tv::CompRecord fakeRecord;
    fakeRecord.progId = QStringLiteral("JOV.Fake.1");
    fakeRecord.isOperatorView = true;
    const int fakeIndex = model.AddComponent(fakeRecord);
    model.SetInstance(fakeIndex, tv::InstanceRef{.exists = true, .window = fake.Handle(), .control = nullptr});
    model.selectedComponents = {fakeIndex};
    tv::PropertyPane editors(model);
    editors.resize(360, 420);
    editors.ShowProperties();
    // A text property with a list of choices is shown under its name in lower case, hence "mode",
    // since the search minds the case.
    for (const char* name : {"LineColor", "ImageFile", "mode", "Steps", "Maximum"})
        Open(editors.Grid(), name);
    Save(editors, folder + "/property-editors.png");

    // Same type and same window as the first sum, with only the caption changed, so the tree shows
    // two instances under one type.
    tv::CompRecord twin = record;
    twin.caption = QStringLiteral("Сложение 2");
    model.SetInstance(model.AddComponent(twin),
                      tv::InstanceRef{.exists = true, .window = sum->Scheme().Handle(), .control = nullptr});
    tv::ProjectTreePane tree(model);
    tree.resize(300, 300);
    // The tree is filled from the model, so this comes after the last record is added.
    tree.FillTree();
    tree.View().expandAll();
    Save(tree, folder + "/project-tree.png");
    return 0;
}
