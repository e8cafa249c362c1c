#include "searchrank.h"

#include <QVarLengthArray>
#include <sqlite3.h>

namespace qm {

namespace {

// bm25 (k1 1.2, b 0.75, as FTS5's) without the terms' weights (idf): every row found has
// every term, and weighing a term reads its whole list of rows, which for a common word
// costs more than ranking the rows.
void rank(const Fts5ExtensionApi *api, Fts5Context *fts, sqlite3_context *ctx, int, sqlite3_value **)
{
    constexpr double k1 = 1.2, b = 0.75;
    sqlite3_int64 rows = 0, tokens = 0;
    int instances = 0, length = 0;
    int rc = api->xRowCount(fts, &rows);
    if (rc == SQLITE_OK)
        rc = api->xColumnTotalSize(fts, -1, &tokens);
    if (rc == SQLITE_OK)
        rc = api->xColumnSize(fts, -1, &length);
    if (rc == SQLITE_OK)
        rc = api->xInstCount(fts, &instances);
    QVarLengthArray<double, 16> frequency(api->xPhraseCount(fts), 0.0);
    for (int i = 0; rc == SQLITE_OK && i < instances; ++i) {
        int phrase = 0, column = 0, offset = 0;
        rc = api->xInst(fts, i, &phrase, &column, &offset);
        if (rc == SQLITE_OK && phrase >= 0 && phrase < frequency.size())
            frequency[phrase] += 1;
    }
    if (rc != SQLITE_OK) {
        sqlite3_result_error_code(ctx, rc); // a damaged index must reach the caller
        return;
    }
    const double average = rows > 0 && tokens > 0 ? double(tokens) / double(rows) : 1.0;
    double score = 0;
    for (const double f : frequency)
        score += f * (k1 + 1) / (f + k1 * (1 - b + b * length / average));
    sqlite3_result_double(ctx, -score);
}

fts5_api *ftsApi(sqlite3 *db)
{
    fts5_api *api = nullptr;
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(db, "select fts5(?1)", -1, &s, nullptr) == SQLITE_OK) {
        sqlite3_bind_pointer(s, 1, &api, "fts5_api_ptr", nullptr);
        sqlite3_step(s);
    }
    sqlite3_finalize(s);
    return api;
}

} // namespace

bool registerSearchRank(sqlite3 *db)
{
    // FTS5 declares the name of an auxiliary function to SQL: preparing a call finds it.
    sqlite3_stmt *probe = nullptr;
    const bool known = sqlite3_prepare_v2(db, "select qm_rank(0)", -1, &probe, nullptr) == SQLITE_OK;
    sqlite3_finalize(probe);
    if (known)
        return true;
    fts5_api *api = ftsApi(db);
    return api && api->xCreateFunction(api, "qm_rank", nullptr, rank, nullptr) == SQLITE_OK;
}

} // namespace qm
