/*
 * send emits the command to the receivers connected now; shared creates one channel on first call
 * and never deletes it.
 */
#include "Tarnu/Commands/SpaceCommands.h"

namespace tarnu {

SpaceCommands *SpaceCommands::shared()
{
    static SpaceCommands *const commands = new SpaceCommands;
    return commands;
}

SpaceCommands::SpaceCommands(QObject *parent)
    : QObject(parent)
{
}

void SpaceCommands::send(SpaceCommand command)
{
    Q_EMIT commands(command);
}

} // namespace tarnu
