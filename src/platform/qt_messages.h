#pragma once

#include <QString>
#include <QtGlobal>

// Qt's own messages. The platform plugins print notes about the machine they
// run on (no runtime folder, a feature the offscreen platform lacks) that say
// nothing about the program's work; a batch command that succeeds must keep
// stderr empty, so that scripts can treat any output there as a problem.

// True for a message of Qt's platform layer that reports no problem of ours.
bool frxIsPlatformChatter(QtMsgType Type, const char* Category, const QString& Text);

// Drops platform chatter and passes every other message on to the handler
// that was installed before (Qt's own prints it on stderr). Call before the
// application object is made.
void frxInstallQtMessageFilter();
