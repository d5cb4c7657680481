#pragma once
// The local analytics services: each writes JSON lines to <folder>/<name>.jsonl, one object per
// line with its "kind" and the game time "time".
#include <filesystem>
#include <memory>

#include "platform/services/AnalyticsServices.h"

namespace Platform {

std::unique_ptr<MetricsService> MakeJsonLinesMetrics(const std::filesystem::path& folder);
std::unique_ptr<InsightsService> MakeJsonLinesInsights(const std::filesystem::path& folder);
std::unique_ptr<SocialService> MakeJsonLinesSocial(const std::filesystem::path& folder);
std::unique_ptr<AttributionService> MakeJsonLinesAttribution(const std::filesystem::path& folder);

}  // namespace Platform
