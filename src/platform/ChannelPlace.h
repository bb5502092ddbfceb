#pragma once

#include <QString>

#include <optional>

// Where the channel of a note lives: its lock file and the server name its local socket listens
// under, both in a place only the user can reach.
struct ChannelPlace {
    QString lockPath;
    QString serverName;
};

// The place for the channel called `name`, or nothing where no user-only place can be had (the
// note then runs without a channel).
std::optional<ChannelPlace> channelPlace(const QString &name);
