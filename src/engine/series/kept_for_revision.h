// A result computed from the current series and kept for the views that draw it, valid only while
// the series keeps the revision it was computed for.
#pragma once

#include "series/current_series.h"

#include <cstdint>
#include <utility>

namespace quilmor {

template <typename Result> class KeptForRevision {
  public:
    // Keeps `result` as computed from `series` as it is now.
    void keep(Result result, const CurrentSeries& series)
    {
        result_ = std::move(result);
        revision_ = series.revision();
    }

    void clear()
    {
        result_ = Result{};
        revision_ = 0;
    }

    // The kept result while `series` is not empty and still has the revision it was kept for;
    // null otherwise (nothing kept, or the values changed since).
    const Result* for_series(const CurrentSeries& series) const
    {
        return revision_ != 0 && !series.empty() && revision_ == series.revision() ? &result_
                                                                                   : nullptr;
    }

    // The kept result whatever the series' revision (empty when none was kept).
    const Result& kept() const { return result_; }

  private:
    Result result_{};
    std::uint64_t revision_ = 0; // a series' revisions start at 1
};

} // namespace quilmor
