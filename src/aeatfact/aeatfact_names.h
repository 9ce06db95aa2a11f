#pragma once

// How the program and the verification library find each other: the
// library's file name (kept from the design, although here it is a shared
// object) and the ProgID its class factory serves.
inline constexpr char kAeatFactLibraryName[] = "aeatfact.dll";
inline constexpr char kAeatFactProgID[] = "AEATFACT.AeatFactCtl";

// Where registration puts the library in the classes hive: the key
// "AEATFACT.AeatFactCtl\InprocServer32", whose default value is the
// library's absolute path (what CreateOleObject reads).
//
// The user's settings: value "CAFile" of this key names a PEM file of
// certification authorities trusted besides the system's.
inline constexpr char kAeatFactSettingsKey[] = "\\Software\\Folioforge\\Firma";
inline constexpr char kAeatFactCAFileValue[] = "CAFile";
