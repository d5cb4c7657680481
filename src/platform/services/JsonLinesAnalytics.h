#pragma once
// The local analytics services: each writes JSON lines to <folder>/<name>.jsonl, one object per
// line with its "kind" and the game time "time".
#include <filesystem>
#include <memory>

#include "platform/services/AnalyticsServices.h"

namespace Platform {

/// A transport's file is rotated to <name>.1 (the one before it dropped) once a line would take it
/// past this size, so a transport never keeps more than twice it.
inline constexpr uint64_t kAnalyticsFileBytes = 1 << 20;

std::unique_ptr<MetricsService> MakeJsonLinesMetrics(const std::filesystem::path& folder);
std::unique_ptr<InsightsService> MakeJsonLinesInsights(const std::filesystem::path& folder);
std::unique_ptr<SocialService> MakeJsonLinesSocial(const std::filesystem::path& folder);
std::unique_ptr<AttributionService> MakeJsonLinesAttribution(const std::filesystem::path& folder);

}  // namespace Platform
