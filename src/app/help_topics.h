#pragma once

#include <QString>

class QObject;

// The page of the user guide that F1 opens for a control: the topic of the
// nearest control, window or dialog around it (by object name or by class,
// a derived class counting as its base) that the guide has a page or a
// section for; the guide's contents otherwise. A topic is a page of the
// guide with an optional "#section".
QString frxHelpTopic(const QObject* Control);
