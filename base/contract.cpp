// The palette groups' names and tile colours.
#include "base/contract.h"

namespace jov {

// Maps a palette group to its heading and to the colour of its tile. Both functions are pure
// lookups without shared state, and both have an answer for a value outside the enumeration: an
// empty heading and a grey tile. The two must be kept in step with Group, the names by enumerator
// and the colours by position.
const char* GroupName(Group group) {
    switch (group) {
        case Group::Scalar:
            return "Вычисления и логика";
        case Group::Array:
            return "Массивы";
        case Group::Indicator:
            return "Индикаторы";
        case Group::Control:
            return "Органы управления";
        case Group::Text:
            return "Тексты и списки";
        case Group::Chart:
            return "Графики и карты";
        case Group::Channel:
            return "Каналы сервера";
        case Group::Unit:
            return "Генераторы и юниты";
        case Group::Analysis:
            return "Анализ и измерители";
        case Group::Structure:
            return "Структуры";
        case Group::Detector:
            return "Детекторы сигналов";
        case Group::Seismic:
            return "Сейсмическая сеть";
        case Group::Sensor:
            return "Интеллектуальные датчики";
        case Group::Device:
            return "АЦП и ЦАП";
        case Group::Instrument:
            return "Приборы и порты";
        case Group::Network:
            return "Сеть и синхронизация";
        case Group::Report:
            return "Отчёты";
        case Group::Script:
            return "Скрипты и сценарии";
        case Group::Database:
            return "Базы данных и доступ";
        case Group::Service:
            return "Сервисные";
    }
    return "";
}

std::uint32_t GroupColor(Group group) {
    // One colour for each group in the order of the enumeration, so a group inserted in the middle
    // needs its colour at the same place.
    static constexpr std::uint32_t kColors[] = {0x3B6EA8, 0x2E8B57, 0xC0392B, 0xD35400, 0x7D5BA6, 0x16A085, 0x2C7FB8,
                                                0x8E44AD, 0xB8860B, 0x5D6D7E, 0xA93226, 0x6E4B3A, 0x1F8A70, 0x34495E,
                                                0x9C640C, 0x117A65, 0x884EA0, 0x2471A3, 0x7B241C, 0x566573};
    // Groups count from 1: Scalar takes entry 0 and Service, number 20, entry 19. A value of 0
    // wraps to the largest index and so gets the fallback colour.
    const auto index = static_cast<std::size_t>(group) - 1;
    return index < std::size(kColors) ? kColors[index] : 0x566573;
}

}  // namespace jov
