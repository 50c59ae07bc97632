#pragma once

// The progress fields that a download's and a recording's changes share: each value given replaces the
// record's own, a value not given keeps it.

namespace velmora {

template <typename Record, typename Changes>
void applyTransferChanges(Record &record, const Changes &changes)
{
    if (changes.status)
        record.status = *changes.status;
    if (changes.bytesDownloaded)
        record.bytesDownloaded = *changes.bytesDownloaded;
    if (changes.bytesTotal)
        record.bytesTotal = changes.bytesTotal;
    if (changes.error)
        record.error = changes.error;
}

}  // namespace velmora
