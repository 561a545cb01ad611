// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Bringing a backup (replacement.h names them) back into its history. The
// backup is merged in like another account's history of the same contact,
// so that nothing the history gained since is lost either, and the history
// as it was is kept as a backup in turn. Where the history is gone, a copy
// of the backup takes its name. The backup itself is never changed.
//
// Not thread safe.

#ifndef TOVALMERE_OPS_RESTORE_BACKUP_H_
#define TOVALMERE_OPS_RESTORE_BACKUP_H_

#include <string>
#include <vector>

#include "history/replacement.h"
#include "platform/file_system.h"
#include "util/status.h"

namespace tovalmere {

struct RestoreOutcome {
  enum Kind {
    kMadeAnew,    // no history was there: the backup's copy took its name
    kMerged,      // the backup's messages were merged into the history
    kNotMade,     // no history, and the copy could not take its name
    kUnreadable,  // the backup could not be copied for the merge
    kNotKept,     // the history could not be kept as a backup
    kBusy,        // another program of ours kept changing the history
    kOutOfOrder,  // the two could not be put in time order
    kNotMerged,   // the merge failed; status says why
  };
  Kind kind = kNotMerged;
  Status status;
  int added = 0;     // kMerged: messages of the backup merged in
  int filtered = 0;  // kMerged: messages of it the history had
  // The backup of the history as it was (kMerged); empty when the merge
  // added nothing and left the history as it was, which then has none.
  std::string kept;
  // Old contents the merge kept beside the history.
  std::vector<Backup> backups;
};

// backup and history are paths in the file layer's form; history is the
// one HistoryOfBackup gives for backup. Both are ordinary histories, or
// history is missing: the caller has checked.
RestoreOutcome RestoreBackup(FileSystem* fs, const std::string& backup,
                             const std::string& history);

}  // namespace tovalmere

#endif  // TOVALMERE_OPS_RESTORE_BACKUP_H_
