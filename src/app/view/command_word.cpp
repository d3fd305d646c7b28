// The installed command sender.
#include "view/command_word.h"

namespace quilmor {

namespace {

// Holds the one sender in a function-local static that exists from first use; until one is
// installed its pointers are null, and words sent or queued are dropped.
CommandSender& installed_sender()
{
    static CommandSender sender;
    return sender;
}

} // namespace

void install_command_sender(CommandSender sender)
{
    installed_sender() = sender;
}

void send_command(CommandWord word, QObject* source)
{
    if (installed_sender().run != nullptr)
        installed_sender().run(word, source);
}

void queue_command(CommandWord word, QObject* source)
{
    if (installed_sender().queue != nullptr)
        installed_sender().queue(word, source);
}

} // namespace quilmor
