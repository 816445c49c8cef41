// NEC-2's figures (nec2c at doubled segments, the extended thin-wire kernel where a
// segment is under 8 radii) for the designs of tests/yagi_families.h, in their order:
// input impedance (ohms), gain (dBi) and front-to-back ratio (dB). Made by
// tests/nec_accuracy.sh.
#pragma once

constexpr StoredNec StoredNecTable[] = {
    {"2 el 14 MHz 25 mm", 50.19, 32.24, 6.23, 10.72},
    {"2 el 14 MHz 50 mm", 50.84, 37.95, 6.27, 10.64},
    {"2 el 21 MHz 20 mm", 50.35, 33.80, 6.24, 10.70},
    {"2 el 28 MHz 16 mm", 50.41, 34.41, 6.24, 10.69},
    {"2 el 50 MHz 12 mm", 50.68, 36.68, 6.26, 10.66},
    {"3 el 14 MHz 40 mm", 21.97, 1.43, 8.29, 20.91},
    {"3 el 18 MHz 50 mm", 18.25, 5.71, 8.50, 18.09},
    {"3 el 21 MHz 30 mm", 20.99, 2.59, 8.35, 20.09},
    {"3 el 28 MHz 25 mm", 20.05, 3.74, 8.40, 19.32},
    {"3 el 50 MHz 12 mm", 21.46, 2.03, 8.32, 20.48},
    {"10 el 144 MHz 6 mm", 46.65, -18.17, 12.59, 17.78},
    {"16 el 144 MHz 4 mm", 50.87, -14.31, 13.78, 23.00},
    {"24 el 144 MHz 6 mm", 48.77, -16.15, 15.48, 20.62},
    {"24 el 144 MHz 10 mm", 44.10, -16.35, 16.40, 21.58},
    {"10 el 432 MHz 4 mm", 38.68, -15.81, 13.21, 20.41},
    {"16 el 432 MHz 4 mm", 46.12, -15.11, 15.29, 22.29},
    {"24 el 432 MHz 3 mm", 45.18, -16.33, 16.21, 21.37},
    {"12 el 432 MHz 6 mm", 44.85, -16.65, 14.47, 19.89},
    {"10 el 1296 MHz 2 mm", 35.05, -13.73, 13.52, 22.68},
    {"16 el 1296 MHz 2 mm", 43.17, -18.15, 15.76, 20.13},
    {"24 el 1296 MHz 2 mm", 38.25, -15.90, 17.39, 23.09},
};
