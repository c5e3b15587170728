// One technique that paints the frame in a colour its twin chooses.
struct Out { float4 Position : POSITION; };
Out PassVS(float3 p : POSITION) { Out o; o.Position = float4(p, 1); return o; }
float4 ColourPS() : COLOR { return float4(1, 0, 0, 1); }
technique paint { pass { VertexShader = compile vs_2_0 PassVS(); PixelShader = compile ps_2_0 ColourPS(); } }
