#pragma once
// Product texts and addresses, in one place.
namespace quintex::product {
inline constexpr const char* kName = "Quintex";
inline constexpr const char* kVersionCaption = "Quintex 3.7";
inline constexpr const char* kRights = "Copyright (C) 2026 The Quintex developers";
inline constexpr const char* kHomePage = "https://quintex.example.org/";
inline constexpr const char* kSupportPage = "https://quintex.example.org/support/";
inline constexpr const char* kSupportMail = "support@quintex.example.org";
} // namespace quintex::product
