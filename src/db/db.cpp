#include "db/db.h"

#include <stdexcept>

#include "db/connection.h"
#include "db/pool.h"

namespace talvoran {
std::string set_clause(const Assignments& assignments, Params& params) {
    std::string clause;
    for (const auto& [column, value] : assignments) {
        clause += fmt::format("{}`{}` = ?", clause.empty() ? "" : ", ", column);
        params.push_back(value);
    }
    return clause;
}

Db::Db(std::shared_ptr<Pool> pool, std::shared_ptr<Connection> connection)
    : pool_(std::move(pool)), connection_(std::move(connection)) {}

Db Db::on_failure(std::string description) const {
    Db described(pool_, connection_);
    described.description_ = std::move(description);
    return described;
}

void Db::throw_described(const DbError& cause) const {
    throw DbError(description_ + cause.what(), cause.code());
}

void Db::fail(std::string_view cause) const {
    throw_described(DbError(std::string(cause)));
}

void Db::fail_unmatched(std::string_view table, std::int64_t id, std::string_view what) const {
    if (!exists(fmt::format("SELECT 1 FROM `{}` WHERE id = ?", table), id)) talvoran::fail(deleted_elsewhere);
    fail(fmt::format("{} {}", what, another_patients_row));
}

void Db::fail_unmatched_delete(std::string_view table, std::int64_t id, std::string_view what) const {
    if (!exists(fmt::format("SELECT 1 FROM `{}` WHERE id = ?", table), id)) talvoran::fail(deleted_before);
    fail(fmt::format("{} {}", what, another_patients_row_kept));
}

Written Db::run(std::string_view sql, const Params& params, const RowVisitor& visit) const {
    try {
        return connection_->run(sql, params, visit);
    } catch (const DbError& cause) {
        throw_described(cause);
    }
}

void Db::each_row_as_read(std::string_view sql, const Params& params, const RowVisitor& visit) const {
    try {
        connection_->stream(sql, params, visit);
    } catch (const DbError& cause) {
        throw_described(cause);
    }
}

bool Db::try_run(std::string_view sql, const Params& params) const {
    try {
        run(sql, params, {});
        return true;
    } catch (const DbError& error) {
        if (error.is_connection_lost() || (error.ended_transaction() && connection_->in_transaction())) throw;
        return false;
    }
}

std::int64_t Db::insert(std::string_view table, const Assignments& assignments) const {
    Params params;
    const std::string sql = fmt::format("INSERT INTO `{}` SET {}", table, set_clause(assignments, params));
    return run(sql, params, {}).insert_id;
}

void Db::update_where(std::string_view table, const Assignments& assignments, std::string_view condition,
                      const Params& params) const {
    Params values;
    const std::string sql =
        fmt::format("UPDATE `{}` SET {} WHERE {}", table, set_clause(assignments, values), condition);
    execute_found(sql, values, params);
}

void Db::run_once(std::string_view name, const std::function<void()>& step) const {
    pool_->upkeep().run_once(name, [&] {
        if (connection_->in_transaction()) {
            throw std::logic_error(fmt::format("the upkeep step '{}' would commit an open transaction", name));
        }
        step();
    });
}

void Db::ensure_once(std::string_view name, std::initializer_list<std::string_view> statements) const {
    run_once(name, [&] {
        for (const std::string_view sql : statements) try_execute(sql);
    });
}

void Db::forget_upkeep() const {
    pool_->upkeep().forget();
}

void Db::close_after_use() const {
    connection_->close_after_use();
}

}  // namespace talvoran
