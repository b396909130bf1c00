// Excel/Cells: 100,000 values written into cells of a new workbook through one cell component of a running chain
// (document, sheet, cell), each into a cell of its own, down to the last change that the application reports back
// up the chain and the cells read again.
#include "tests/support/rig.h"

#include "base/contract.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr std::int32_t kWrites = 100000;
constexpr std::int32_t kColumns = 100;

void BM_ExcelCells(benchmark::State& state) {
    QTemporaryDir folder;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
    rig::Rig rig;
    rig::Instance& document = rig.Make(u"JOV.ExcelDocumentCtrl.1");
    rig::Instance& sheet = rig.Make(u"JOV.ExcelWorkSheeCtrl.1");
    rig::Instance& cell = rig.Make(u"JOV.JOVExcelWorkCell.1");
    document.Set(u"ExcelDocName", QStringLiteral("cells.xlsx"));
    rig.Connect(document, 5, sheet, 1);
    rig.Connect(sheet, 3, cell, 1);
    rig.Run(true);
    document.SendInt(1, 1);
    rig.Wait(1);
    for (auto _ : state) {
        for (std::int32_t i = 0; i < kWrites; ++i) {
            if (i % kColumns == 0) cell.Set(u"Line", 1 + i / kColumns);
            cell.Set(u"Row", 1 + i % kColumns);
            cell.Send(2, static_cast<float>(i));
            if (i % 1000 == 999) rig.Wait(0);  // the component's turns come as the program's event loop gives them
        }
        for (int k = 0; k < 4; ++k)
            rig.Wait(1);
    }
    state.SetItemsProcessed(state.iterations() * kWrites);
    rig.Run(false);
    QDir::setCurrent(previous);
}
BENCHMARK(BM_ExcelCells)->Name("Excel/Cells")->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
