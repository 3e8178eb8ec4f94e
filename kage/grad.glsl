// Grad: the glow. Every output pixel is the mean premultiplied colour of the 2W x 2W window of
// whole texels around its source position, while the alpha adds each sample's alpha weighted
// by 1 / (its place in the scan order), so the halo is more opaque than it is bright.
uniform float Width;

// The texel containing `pos`; outside the image it counts as transparent black.
vec4 texelAt(vec2 pos) {
  ivec2 t = ivec2(floor(pos));
  ivec2 size = ivec2(Image0Size);
  if (t.x < 0 || t.y < 0 || t.x >= size.x || t.y >= size.y) {
    return vec4(0.0);
  }
  return texelFetch(Image0, t, 0);
}

void main() {
  // The centre lies inside the drawn rectangle; the clamp only keeps rounding at its very
  // edge from reading past the texture.
  ivec2 centre = clamp(ivec2(floor(SrcPos)), ivec2(0), ivec2(Image0Size) - 1);
  vec4 c = texelFetch(Image0, centre, 0);
  float first = max(-Width, -1000.0);
  float k = 0.0;
  float j = first;
  for (int row = 0; row < 2001; row++) {
    if (!(j < Width)) {
      break;
    }
    float i = first;
    for (int col = 0; col < 2001; col++) {
      if (!(i < Width)) {
        break;
      }
      k += 1.0;
      vec4 s = texelAt(SrcPos + vec2(i, j));
      c.rgb += (s.rgb - c.rgb) / k;
      c.a = min(c.a + s.a / k, 1.0);
      i += 1.0;
    }
    j += 1.0;
  }
  FragColor = c;
}
