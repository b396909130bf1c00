// The activation in use, the texts of the codes and the remote activation test.
#include "platform/opc/opc.h"

#include "platform/opc/simulated_server.h"

#include <mutex>

namespace tv::opc {
namespace {

// Holds the process-wide choice of activation and turns result codes into text for the user. The
// mutex guards the installed pointer, which starts out null and is filled on first use. Installing
// an activation only swaps that pointer, and the remote test goes through whichever one is current
// at the time of the call.
std::mutex activationMutex;
std::shared_ptr<Activation> installed;

}  // namespace

QString ErrorText(Result code) {
    switch (code) {
        case hr::kOk:
            return QStringLiteral("Операция успешно завершена.");
        case hr::kFalse:
            return QStringLiteral("Операция завершена частично.");
        case hr::kFail:
            return QStringLiteral("Неопознанная ошибка");
        case hr::kNoInterface:
            return QStringLiteral("Интерфейс не поддерживается");
        case hr::kInvalidArg:
            return QStringLiteral("Параметр задан неверно.");
        case hr::kClassNotRegistered:
            return QStringLiteral("Класс не зарегистрирован");
        case hr::kServerUnavailable:
            return QStringLiteral("Сервер RPC недоступен.");
        case hr::kCallFailed:
            return QStringLiteral("Сбой при удаленном вызове процедуры.");
        case hr::kInvalidItemId:
            return QStringLiteral("Синтаксис идентификатора элемента неверен.");
        case hr::kUnknownItemId:
            return QStringLiteral("Элемент отсутствует в адресном пространстве сервера.");
        case hr::kBadRights:
            return QStringLiteral("Права доступа к элементу не позволяют операцию.");
        case hr::kBadType:
            return QStringLiteral("Сервер не может преобразовать тип данных.");
        case hr::kInvalidHandle:
            return QStringLiteral("Недопустимый дескриптор.");
        case hr::kUnknownPath:
            return QStringLiteral("Путь доступа неизвестен серверу.");
        case hr::kInvalidPid:
            return QStringLiteral("Свойство не определено для этого элемента.");
        default:
            // The cast to unsigned makes a negative code print as its 32-bit pattern, padded to
            // eight digits: -1 gives 0xffffffff.
            return QStringLiteral("Неизвестная ошибка 0x%1").arg(static_cast<std::uint32_t>(code), 8, 16, QChar(u'0'));
    }
}

Activation& CurrentActivation() {
    const std::lock_guard hold(activationMutex);
    // Null means the simulated network, so installing null takes effect here, at the next call.
    if (installed == nullptr) installed = SimulatedNetwork::Instance();
    return *installed;
}

void InstallActivation(std::shared_ptr<Activation> activation) {
    const std::lock_guard hold(activationMutex);
    installed = std::move(activation);
}

// Only the result code matters to the caller: the list that a successful activation creates is
// released on return.
Result TestRemoteActivation(const QString& computer) {
    std::shared_ptr<ServerList> list;
    return CurrentActivation().CreateServerList(computer, list);
}

}  // namespace tv::opc
