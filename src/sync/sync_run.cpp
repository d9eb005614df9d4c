/*
 * Carries out one sync as a chain: ReadServer builds the server's present state, PlanSync compares
 * it with the data file and the last sync, WriteServer sends the server's side, and ApplySync
 * changes the data file. The sync state is saved last, as the base the next sync compares with.
 * When WriteServer meets a conflict, the whole chain starts again from the reading, up to
 * kAttempts times.
 */
#include "sync/sync_run.h"

#include "carddav/carddav_client.h"
#include "contacts_core/contact_fields.h"
#include "contacts_core/identity_store.h"
#include "contacts_core/sync_state.h"
#include "contacts_core/vcard_import.h"
#include "platform/code_page.h"
#include "records/data_file.h"
#include "sync/address_book_link.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kanadex {
namespace {

// A multiget of this many cards stays far below the client's answer limit.
constexpr std::size_t kCardsPerFetch = 200;
// Another client that keeps writing between our reading and our writing gives way after this.
constexpr int kAttempts = 3;

void Tell(const SyncRequest& request, const std::string& stage) {
    if (request.progress) {
        request.progress(stage);
    }
}

// The server as it is now, by the changes since the last sync where the book keeps a token,
// else by every card's ETag; the text of each card the last sync did not agree on.
ServerView ReadServer(CardDavClient& client, const std::string& book, const LastSync& last,
                      std::string& syncToken) {
    ServerView view;
    std::optional<CardChanges> changes;
    if (!last.syncToken.empty()) {
        changes = client.ChangesSince(book, last.syncToken);
    }
    if (changes) {
        // The changes tell only what differs, so the view starts as the last sync left it, then
        // loses the removed cards and takes the new ETags of the changed ones.
        for (const SyncedCard& card : last.cards) {
            view.etags[card.href] = card.etag;
        }
        for (const std::string& href : changes->removed) {
            view.etags.erase(href);
        }
        for (const CardEtag& card : changes->changed) {
            view.etags[card.href] = card.etag;
        }
        syncToken = changes->syncToken;
    } else {
        // No token yet, or no changes to be had from it: the full list replaces them and brings
        // the token for the next sync.
        for (CardEtag& card : client.ListCards(book, &syncToken)) {
            view.etags[std::move(card.href)] = std::move(card.etag);
        }
    }
    // The ETags both sides agreed on at the last sync; a card that still has its agreed one need
    // not be fetched.
    std::map<std::string, std::string> agreed;
    for (const SyncedCard& card : last.cards) {
        agreed[card.href] = card.etag;
    }
    std::vector<std::string> wanted;
    for (const auto& [href, etag] : view.etags) {
        const auto known = agreed.find(href);
        // A card whose ETag the server did not give when it was written is fetched to learn it.
        if (known == agreed.end() || known->second != etag || etag.empty()) {
            wanted.push_back(href);
        }
    }
    // With 450 wanted cards the batches hold 200, 200 and 50; std::min keeps the last one inside
    // the list.
    for (std::size_t first = 0; first < wanted.size(); first += kCardsPerFetch) {
        const std::vector<std::string> some(
            wanted.begin() + static_cast<std::ptrdiff_t>(first),
            wanted.begin() + static_cast<std::ptrdiff_t>(std::min(first + kCardsPerFetch, wanted.size())));
        std::vector<FetchedCard> fetched = client.FetchCards(book, some);
        for (const std::string& href : some) {
            const bool came = std::any_of(fetched.begin(), fetched.end(),
                                          [&](const FetchedCard& card) { return card.href == href; });
            if (!came) {
                view.etags.erase(href);  // deleted since it was listed
            }
        }
        for (FetchedCard& card : fetched) {
            // The card may have changed since it was listed, so the ETag that came with this text
            // replaces the listed one.
            view.etags[card.href] = card.etag;
            view.fetched.push_back({std::move(card.href), std::move(card.etag), std::move(card.vcard)});
        }
    }
    return view;
}

// Writes the server's side of plan; false when another client wrote a card first.
bool WriteServer(CardDavClient& client, const SyncPlan& plan,
                 std::map<std::string, std::string>& putEtags) {
    // Stops at the first conflict. Cards written before it stay on the server, and the next
    // attempt reads them back as part of the server's state.
    for (const ServerAction& action : plan.server) {
        CardDavClient::WriteResult result;
        if (action.kind == ServerAction::Kind::Delete) {
            result = client.DeleteCard(action.href, action.etag);
        } else {
            // A new card has no ETag to guard it, so it is put with an empty one. The ETag the
            // server answers with is kept for NextSync; one left empty makes ReadServer fetch the
            // card at the next sync.
            std::string etag;
            result = client.PutCard(action.href, action.vcard,
                                    action.kind == ServerAction::Kind::Update ? action.etag : "",
                                    &etag);
            putEtags[action.href] = etag;
        }
        if (result == CardDavClient::WriteResult::Conflict) {
            return false;
        }
    }
    return true;
}

}  // namespace

SyncDone RunSync(const SyncRequest& request) {
    SyncState state = SyncState::Load(request.dataFile);
    if (!state.Link()) {
        throw SyncRefused("このデータファイルはアドレス帳と同期するように設定されていません。");
    }
    const SyncLink& link = *state.Link();
    ServerAccess access = AccessFor(link.addressBookUrl, link, request.password);
    access.timeout = request.timeout;
    CardDavClient client(std::move(access));
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        Tell(request, "アドレス帳の変更を読んでいます");
        // Token, server view, lines, identities and plan are all made afresh in each attempt,
        // since a plan holds only for the server state it was made from. The state object stays as
        // loaded until an attempt succeeds.
        std::string syncToken;
        const ServerView server = ReadServer(client, link.addressBookUrl, state.Last(), syncToken);
        LineList lines;
        LoadAllLines(request.dataFile, lines);
        IdentityStore identities = IdentityStore::Load(request.dataFile);
        const ContactsHeader header = ContactsHeaderFrom(lines);
        const SyncPlan plan = PlanSync(lines, identities, state, server, header, header.fields,
                                       kDefaultUnknownKey, request.readings);
        // Without a confirmMassDelete function the answer counts as no. This stands before the
        // first write of the attempt.
        if (plan.report.massDelete &&
            !(request.confirmMassDelete && request.confirmMassDelete(plan.report))) {
            throw MassDeleteRefused("この同期では、片方の5分の1を超える連絡先が削除されます。"
                              "何も変えずに止めました。\n" +
                              SyncSummary(plan.report));
        }
        Tell(request, "サーバーに書き込んでいます");
        std::map<std::string, std::string> putEtags;
        if (!WriteServer(client, plan, putEtags)) {
            // The data file has not been touched yet, so going back to the reading loses nothing
            // on this side.
            continue;
        }
        Tell(request, "データファイルに書き込んでいます");
        // The order matters: the state goes last, because it declares both sides agreed. Were it
        // saved before a data file write that then failed, the next sync would take the missing
        // changes for local ones.
        SyncApplied applied = ApplySync(request.dataFile, plan, identities);
        identities.Save();
        state.Synced(NextSync(plan, applied, putEtags, syncToken));
        state.Save();
        return {plan.report, std::move(applied)};
    }
    throw SyncRefused("同期している間に、ほかのクライアントがアドレス帳に書き込み続けました。"
                      "データファイルは変えていません。少し待ってからもう一度同期してください。");
}

std::string SyncSummary(const SyncReport& report) {
    const auto counts = [](const SyncCounts& side) {
        return "追加 " + std::to_string(side.added) + "・更新 " + std::to_string(side.updated) +
               "・削除 " + std::to_string(side.deleted);
    };
    std::string text = "このパソコン: " + counts(report.local) + "\nサーバー: " + counts(report.server);
    for (const std::string& name : report.conflicts) {
        text += "\n両方で変更されたため、両方を残しました: " + name;
    }
    for (const RefusedCard& card : report.cannotComeIn) {
        // A card without a name is shown by its href, so that the user can still find it.
        text += "\n取り込めない連絡先: " + (card.name.empty() ? card.href : card.name);
        if (!card.unstorable.empty()) {
            text += "（Shift-JIS にない文字: " + CharactersText(card.unstorable) + "）";
        }
    }
    for (const StayingRecord& record : report.cannotGoOut) {
        // The record's line is CP932 like the data file, while the rest of the summary is UTF-8.
        text += "\n送れない行: " + Cp932ToUtf8(record.line);
    }
    return text;
}

}  // namespace kanadex
