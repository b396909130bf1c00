// One hypocentre search over the default grid: three stations of one network a kilometre apart, none with a distance
// of its own, so that each allows the default 50 km and the grid is that of one station box at latitude 55 (about
// 14 × 24 × 50 points). The bound: under 0.5 s on one core. The counter "points" is the grid's size.
#include "components/detectors/common/seismo/false_event.h"
#include "components/detectors/common/seismo/hypocentre_search.h"
#include "components/detectors/common/seismo/network_structures.h"
#include "components/structures/common/structure_tools.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

namespace seismo = jov::detectors::seismo;
namespace schema = jov::configuration::schema;

seismo::StructureBytes Station(double lat, double lon, std::int64_t seconds, std::uint32_t nanoseconds) {
    seismo::StructureBytes s(seismo::kStationResultSize);
    schema::OpenStructure(s, seismo::TypeWord(seismo::kStationResultId), seismo::kStationResultSize);
    seismo::WriteField(std::span(s), seismo::station_result::kLatitude, lat);
    seismo::WriteField(std::span(s), seismo::station_result::kLongitude, lon);
    seismo::WriteField(std::span(s), seismo::station_result::kAltitude, 150.0);
    seismo::WriteField(std::span(s), seismo::station_result::kVelocityP, 6.8f);
    seismo::WriteField(std::span(s), seismo::station_result::kPeakMotion + 12, 1.0f);
    jov::TimeStamp(seconds, nanoseconds).Write(std::span(s).subspan(seismo::kTimeStampOffset, 16));
    schema::CloseStructure(s);
    return s;
}

void Region(benchmark::State& state) {
    const std::vector<seismo::StructureBytes> stations = {Station(55.59, 37.13, 1'700'000'010, 0),
                                                          Station(55.60, 37.13, 1'700'000'010, 150'000'000),
                                                          Station(55.59, 37.14, 1'700'000'010, 90'000'000)};
    seismo::CFindHypo search;
    for (auto _ : state) {
        search.Run(stations);
        benchmark::DoNotOptimize(search.ResultStructure().data());
    }
    state.counters["points"] = static_cast<double>(search.LastGridSize());
}

}  // namespace

BENCHMARK(Region)->Name("Seismic/Region")->Unit(benchmark::kMillisecond)->Iterations(10);

BENCHMARK_MAIN();
