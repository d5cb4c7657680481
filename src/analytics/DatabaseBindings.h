#pragma once
// Connects the analytics to the player's database: the game facts of the level context, the
// user properties of the data services (sent to insights) and the internet flag of the utilities.
namespace Selvarin::Analytics {

/// Call once the database (data-service instance 0) is usable; safe to call again.
void BindAnalyticsToDatabase();

}  // namespace Selvarin::Analytics
