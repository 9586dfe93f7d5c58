// Elements of one network through the clipboard: a copy is the network pruned
// of everything not selected; a paste splices that fragment in series at the
// anchor with fresh local ids.
#pragma once

#include <QByteArray>
#include <QList>

class LdElementTypeInterface;
class LdNetwork;

class LdNetworkClipboard
{
public:
    // The network pruned of everything but these contacts, coils and calls
    // ("tempNetwork" text); empty when nothing is copied.
    static QByteArray copy(const LdNetwork &network, const QList<int> &basicIds, const QList<int> &callIds);
    // The fragment in series at the anchor with fresh ids; a bad payload or anchor changes nothing.
    // beforeAnchor puts it in front of a contact or coil (the anchor's left pin) instead of after it.
    static bool paste(LdNetwork &network, const QByteArray &payload, LdElementTypeInterface *anchor,
                      bool beforeAnchor);
};
