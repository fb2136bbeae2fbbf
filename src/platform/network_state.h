#pragma once
// Whether the computer is online, as the map page needs to know. The setting
// Settings/Map/network forces it ("online", "offline") for tests and for
// machines whose network state Qt misreads; "auto" (the default, also for any
// other value) asks Qt's network information. Call from the UI thread.
#include <QString>

enum class NetworkMode { Auto, Online, Offline };

NetworkMode NetworkModeFromText(const QString& text);
NetworkMode ReadNetworkMode();

// Forced by the setting, else Qt's reachability: online unless Qt reports the
// computer disconnected. A machine without a network information backend
// counts as online (the tiles then simply fail to load).
bool ComputerOnline();
