// The commands for the open space (new idea, previous/next, move, delete), sent by the menus, the
// palette, the window's keys and the space's own controls, and carried out by the space screen on
// show. One instance for the run; main thread only.
#pragma once

#include <QObject>

#include "Tarnu/Navigation/Destination.h"

namespace tarnu {

class SpaceCommands final : public QObject {
    Q_OBJECT
public:
    // The application's channel; tests build their own.
    static SpaceCommands *shared();

    explicit SpaceCommands(QObject *parent = nullptr);

    // Delivered synchronously to the receivers connected now; nothing is replayed to later ones.
    void send(SpaceCommand command);

Q_SIGNALS:
    void commands(tarnu::SpaceCommand command);
};

} // namespace tarnu
