// Keeping the data set in use in step with the address book it is linked to.
#include "main_window/tform1.h"

#include "carddav/carddav_error.h"
#include "main_window/page_state.h"
#include "main_window/sync_progress.h"
#include "main_window/sync_thread.h"
#include "settings/rw_ini.h"
#include "sync/password_store.h"
#include "sync/sync_run.h"
#include "ui/error_box.h"
#include "ui/question_box.h"

#include <QApplication>

#include <chrono>
#include <exception>
#include <utility>

namespace kanadex {

namespace {

bool ConfirmMassDelete(const SyncReport& report) {
    return AskYesNo(QStringLiteral("この同期では、片方の5分の1を超える連絡先が削除されます。"
                                   "同期を続けますか?\n\n") +
                    QString::fromStdString(SyncSummary(report)));
}

}  // namespace

template <typename Call>
auto TForm1::AtKeyring(Call call) {
    findingPassword_ = true;
    UpdateSyncItems();
    const struct Done {
        TForm1& form;
        ~Done() {
            form.findingPassword_ = false;
            form.UpdateSyncItems();
        }
    } done{*this};
    return call();
}

// Without a password kept, the person is asked for it, and it is kept for the next sync.
void TForm1::SyncClick() {
    if (Syncing() || !syncLink_) {
        return;
    }
    const auto kept = [this] { return PasswordStore::Find(syncLink_->server, syncLink_->user); };
    std::optional<std::string> password = AtKeyring(kept);
    if (CloseWaited()) {
        return;
    }
    if (!password) {
        const std::optional<QString> typed =
            AskPassword(QStringLiteral("%1 のユーザー %2 のパスワード:")
                            .arg(QString::fromStdString(syncLink_->server),
                                 QString::fromStdString(syncLink_->user)));
        if (!typed) {
            return;
        }
        password = typed->toStdString();
        AtKeyring([&] { PasswordStore::Keep(syncLink_->server, syncLink_->user, *password); });
        if (CloseWaited()) {
            return;
        }
    }
    StartSync(true, std::move(*password));
}

// A state that cannot be read leaves the data set unlinked here, and the box tells why.
void TForm1::FollowSyncLink() {
    syncLink_.reset();
    syncTimer_->stop();
    Guarded([this] { syncLink_ = SyncState::Load(DataFileNativePath(CurrentFile)).Link(); });
    if (syncLink_ && syncLink_->intervalMinutes > 0) {
        syncTimer_->start(std::chrono::minutes(syncLink_->intervalMinutes));
    }
    UpdateSyncItems();
}

void TForm1::StartSync(bool byUser, std::string password) {
    if (Syncing() || !syncLink_) {
        return;
    }
    syncByUser_ = byUser;
    if (byUser) {
        // A timer paused by a fault goes on once the person syncs again.
        if (syncLink_->intervalMinutes > 0 && !syncTimer_->isActive()) {
            syncTimer_->start(std::chrono::minutes(syncLink_->intervalMinutes));
        }
        syncProgress_ = std::make_unique<SyncProgress>(this);
        connect(syncThread_, &SyncThread::progress, syncProgress_.get(), &SyncProgress::ShowStage);
        syncProgress_->Begin();
    }
    syncHold_.emplace(*DataWatcher);
    syncThread_->Start(DataFileNativePath(CurrentFile), std::move(password), ConfirmMassDelete);
    UpdateSyncItems();
}

// The local part of the sync is one step to take back, taken as an import's is.
void TForm1::SyncEnded() {
    SyncThread::Outcome outcome = syncThread_->TakeOutcome();
    syncProgress_.reset();
    const bool written = outcome.done && !outcome.done->applied.step.parts.empty();
    if (written) {
        DataWatcher->Accept(outcome.done->applied.written);
        History.Record(std::move(outcome.done->applied.step));
    }
    syncHold_.reset();
    UpdateSyncItems();
    if (closeAfterSync_) {
        close();
        return;
    }
    if (outcome.done) {
        if (written) {
            FillNameList();
            ShowDetail();
        }
        if (syncByUser_) {
            ShowNotice(QStringLiteral("同期しました。\n") +
                       QString::fromStdString(SyncSummary(outcome.done->report)));
        }
        return;
    }
    // A fault is told once: the timer waits for the person to sync again.
    if (!syncByUser_) {
        syncTimer_->stop();
    }
    try {
        std::rethrow_exception(outcome.failure);
    } catch (const MassDeleteRefused&) {
        // The person answered the question; nothing is left to tell.
    } catch (const CardDavError& error) {
        // A wrong password is asked for again at the next sync.
        if (error.kind() == CardDavError::Kind::Unauthorized) {
            PasswordStore::Forget(syncLink_->server, syncLink_->user);
        }
        throw;
    }
}

// Never over a dialog or a menu the person is using, nor while a command such as an import
// writes the file, and never with a password box: the next turn comes.
void TForm1::IntervalSync() {
    if (Syncing() || DataWatcher->Held() || QApplication::activeModalWidget() != nullptr ||
        QApplication::activePopupWidget() != nullptr) {
        return;
    }
    std::optional<std::string> password =
        AtKeyring([this] { return PasswordStore::Find(syncLink_->server, syncLink_->user); });
    if (!CloseWaited() && password) {
        StartSync(false, std::move(*password));
    }
}

// A close asked for while the keyring was waited for waits for no sync now: it happens, and
// none starts.
bool TForm1::CloseWaited() {
    if (!closeAfterSync_) {
        return false;
    }
    closeAfterSync_ = false;
    close();
    return true;
}

bool TForm1::Syncing() const { return findingPassword_ || syncThread_->Running(); }

void TForm1::UpdateSyncItems() {
    const bool syncing = Syncing();
    mnuSync->setEnabled(syncLink_.has_value() && !syncing);
    for (QAction* waits : {pmnu1->menuAction(), pmnu0, mnuSearch, mnuImportVCards, mnuExportVCards,
                           mnuAdd, mnuEdit, mnuDelete}) {
        waits->setEnabled(!syncing);
    }
    UpdateUndoItems();
}

}  // namespace kanadex
