/*
 * Stops a command with an exception when an interrupted save has left both a data file and a copy
 * of its old content.
 */
#include "app/torn_file.h"

#include "platform/backup_copy.h"
#include "platform/file_stamp.h"

#include <stdexcept>
#include <vector>

namespace kanadex {

void RefuseTornFile(const std::string& file) {
    // Needless copies go first, so that they cannot cause a refusal.
    RemoveNeedlessCopies(file);
    const std::vector<LeftoverCopy> copies = LeftoverCopies(file);
    // Both are required: a copy without a data file does not stop the command.
    if (!copies.empty() && StampOf(file).exists) {
        throw std::runtime_error("データファイル " + file +
                                 " は保存の途中で止まったため、壊れている可能性があります。"
                                 "保存する前の内容の控えが " +
                                 copies.back().path +
                                 " にあります。Kanadex のウィンドウで開くと、"
                                 "控えの内容に戻すかどうかを選べます");
    }
}

}  // namespace kanadex
