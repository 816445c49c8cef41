// Toolbox / Effective: the diameter of the round tube that behaves like a
// rectangular bar, an angle section or the two conductors of a folded element.
// Each keeps its result in ScaleDiameter for the scaling tool.
#pragma once

// The effective diameters, sides and diameters in metres. The sides of the
// bar and the angle may come in either order.
float RectangleDiameter(float side1, float side2);
float AngleDiameter(float side1, float side2);
// Element diameter d1, arm diameter d2, centre-to-centre spacing s; all > 0.
float FoldedDiameter(float d1, float d2, float s);

void RectangleEquivalence();
void AngleEquivalence();
void FoldedEquivalence();
