#include "platform/NetworkReturn.h"

#include <QNetworkInformation>

// GLib's headers use "signals" as a name; Qt's keyword must not stand in their way.
#undef signals
#include <gio/gio.h>

tNetworkReturn::tNetworkReturn(std::function<void()> back) : back_(std::move(back)) {
  if (GNetworkMonitor *monitor = g_network_monitor_get_default()) {
    monitor_ = g_object_ref(monitor);
    handler_ = g_signal_connect(monitor, "network-changed", G_CALLBACK(&tNetworkReturn::OnChanged),
                                this);
  }
  if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
    reachability_ = QObject::connect(QNetworkInformation::instance(),
                                     &QNetworkInformation::reachabilityChanged,
                                     [this](QNetworkInformation::Reachability reachability) {
                                       if (reachability == QNetworkInformation::Reachability::Online)
                                         back_();
                                     });
}

tNetworkReturn::~tNetworkReturn() {
  QObject::disconnect(reachability_);
  if (monitor_) {
    g_signal_handler_disconnect(monitor_, handler_);
    g_object_unref(monitor_);
  }
}

void tNetworkReturn::OnChanged(void *, int available, void *self) {
  if (available) static_cast<tNetworkReturn *>(self)->back_();
}
